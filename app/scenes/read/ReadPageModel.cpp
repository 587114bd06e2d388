/*
 * Stores the page range and keeps every move within it.
 */
#include "app/scenes/read/ReadPageModel.h"

namespace zorp::Scene::Read::Page {

void ReadPageModel::Init(int currentPage, int totalPages) {
    _currentPage = currentPage;
    _totalPages = totalPages;
}

int ReadPageModel::GotoPage(int page) {
    // With 5 pages, 0 becomes 1 and 6 becomes 5.
    if (page < 1) {
        page = 1;
    } else if (page > _totalPages) {
        page = _totalPages;
    }
    _currentPage = page;
    return _currentPage;
}

}  // namespace zorp::Scene::Read::Page

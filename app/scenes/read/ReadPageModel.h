/*
 * Holds the current page and the page count, with pages counted from 1. Init sets the range, and
 * each later move goes through GotoPage, which limits it.
 */
#pragma once

#include "app/core/IPageModel.h"
#include "platform/di/Inject.h"

namespace zorp::Scene::Read::Page {

// The Read scene's page cursor.
class ReadPageModel : public Core::IPageModel {
  public:
    using Inject = platform::di::Ctor<>;

    int CurrentPage() const override { return _currentPage; }
    int TotalPages() const override { return _totalPages; }
    bool IsFirstPage() const override { return _currentPage == 1; }
    bool IsLastPage() const override { return _currentPage == _totalPages; }
    void Init(int currentPage, int totalPages) override;
    // No check is needed here: on page 1 this asks for page 0 and stays on 1.
    int PreviousPage() override { return GotoPage(_currentPage - 1); }
    int NextPage() override { return GotoPage(_currentPage + 1); }
    int GotoPage(int page) override;

  private:
    // Both are 0 until Init, so Init has to come before the first move.
    int _currentPage = 0;
    int _totalPages = 0;
};

}  // namespace zorp::Scene::Read::Page

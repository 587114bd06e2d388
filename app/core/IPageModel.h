#pragma once

namespace zorp::Core {

// A page cursor over pages 1..TotalPages; every move returns the new page, clamped to the book.
class IPageModel {
  public:
    virtual ~IPageModel() = default;
    virtual int CurrentPage() const = 0;
    virtual int TotalPages() const = 0;
    virtual bool IsFirstPage() const = 0;
    virtual bool IsLastPage() const = 0;
    virtual void Init(int currentPage, int totalPages) = 0;
    virtual int PreviousPage() = 0;
    virtual int NextPage() = 0;
    virtual int GotoPage(int page) = 0;
};

}  // namespace zorp::Core

// A term table file (assets/l10n/*.json), then lookups in what it gave.
#include "fuzz/FuzzSupport.h"
#include "platform/l10n/TermTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::l10n::TermTable table;
    std::string error;
    if (!table.Parse(fuzz::Text(data, size), &error)) return 0;
    for (const auto& term : table.Terms()) {
        table.Type(term);
        for (const auto& language : table.Languages()) table.Find(term, language.code);
    }
    return 0;
}

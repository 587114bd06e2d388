/*
 * Answers term lookups from one shared state that holds the table, the current language and the
 * change handlers. Most calls reach it through Loaded, which initializes it on first use; loading
 * a table also picks the language from the device. Later changes by name or code pass through
 * Select, which tells the subscribers.
 */
#include "platform/l10n/LocalizationManager.h"

#include <memory>
#include <set>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/HandlerList.h"
#include "platform/engine/Log.h"
#include "platform/l10n/DeviceLanguage.h"
#include "platform/l10n/ParameterSet.h"
#include "platform/l10n/TermTable.h"

namespace platform::l10n {
namespace {

using engine::Log;
using Handlers = engine::HandlerList<const std::string&>;

struct State {
    bool loaded = false;
    TermTable table;
    Language current;
    // When empty, the system locale is used instead.
    std::function<std::string()> deviceProvider;
    std::set<std::pair<std::string, std::string>, std::less<>> reported;  // (code, term)
    // Shared so that subscriptions can hold it weakly and a running notification can keep it
    // alive.
    std::shared_ptr<Handlers> languageChanged = std::make_shared<Handlers>();
    bool resetRegistered = false;
};

State& S() {
    static State state;
    if (!state.resetRegistered) {
        // The flag is left alone by the reset itself, so the handler is registered once.
        state.resetRegistered = true;
        engine::FrameLoop::Get().OnReset([] {
            State& s = S();
            s.languageChanged->Clear();
            // A new list, not just an emptied one: once the old list is gone, a disposer from
            // before the reset finds its pointer expired and cannot remove a new handler with the
            // same id.
            s.languageChanged = std::make_shared<Handlers>();
            s.loaded = false;
            s.table = TermTable();
            s.current = Language();
            s.deviceProvider = nullptr;
            s.reported.clear();
        });
    }
    return state;
}

void SelectDeviceLanguage(State& s) {
    // A term missing from the previous table is reported afresh for this one.
    s.reported.clear();
    const std::string code = LocalizationManager::DeviceLanguageCode();
    if (const Language* language = s.table.FindByCode(code)) {
        s.current = *language;
    } else if (!s.table.Languages().empty()) {
        // Without the device's language the first one in the table serves: a device on "zh-TW"
        // with a table that has only "zh-CN" gets "zh-CN". An empty table leaves name and code
        // empty.
        s.current = s.table.Languages().front();
    } else {
        s.current = Language();
    }
}

State& Loaded() {
    State& s = S();
    if (!s.loaded) LocalizationManager::Initialize();
    return s;
}

bool Select(const Language* language, std::string_view asked) {
    State& s = Loaded();
    if (!language) {
        Log::Warning("Localization: unknown language \"" + std::string(asked) + "\"");
        return false;
    }
    // Choosing the current language again succeeds without notifying anyone.
    if (*language == s.current) return true;
    s.current = *language;
    // The copy keeps the list alive if a handler triggers a reset during the call.
    auto handlers = s.languageChanged;
    handlers->Invoke("Language change", s.current.name);
    return true;
}

}  // namespace

std::filesystem::path LocalizationManager::DefaultTableFolder() {
    return std::filesystem::path(engine::Application::StreamingAssetsPath()) / "l10n";
}

bool LocalizationManager::Initialize(const std::filesystem::path& folder) {
    State& s = S();
    TermTable table;
    std::string error;
    const bool ok = table.LoadFolder(folder, &error);
    if (!ok) Log::Error("Localization: " + error);
    s.table = std::move(table);
    // Set even when loading failed, so later lookups do not repeat the load and its error.
    s.loaded = true;
    // Writes the current language directly, so subscribers are not notified by a load.
    SelectDeviceLanguage(s);
    return ok;
}

void LocalizationManager::Initialize(const TermTable& table) {
    State& s = S();
    s.table = table;
    s.loaded = true;
    SelectDeviceLanguage(s);
}

void LocalizationManager::SetDeviceLanguageProvider(std::function<std::string()> provider) {
    // Takes effect when a table is next loaded; the current language is not chosen again here.
    S().deviceProvider = std::move(provider);
}

std::string LocalizationManager::DeviceLanguageCode() {
    const State& s = S();
    // The provider may return a raw locale, as its answer is converted too: "zh_HK" becomes
    // "zh-TW".
    return DeviceLanguage::CodeFromLocale(s.deviceProvider ? s.deviceProvider()
                                                           : DeviceLanguage::SystemLocale());
}

std::string LocalizationManager::GetTranslation(std::string_view term) {
    State& s = Loaded();
    if (const std::string* text = s.table.Find(term, s.current.code)) return *text;
    auto key = std::make_pair(s.current.code, std::string(term));
    // insert reports whether the pair is new, so a missing term is logged once per language and
    // not at each lookup.
    if (s.reported.insert(key).second) {
        Log::Warning("Localization: missing term \"" + std::string(term) + "\" in " +
                     (s.current.code.empty() ? std::string("no language") : s.current.code));
    }
    // The term itself stands in for the missing text.
    return std::string(term);
}

std::string LocalizationManager::GetTranslation(std::string_view term, const ParameterSet* parameters) {
    std::string text = GetTranslation(term);
    // Parameters are also applied when the text is just the term returned for a missing entry.
    return parameters ? parameters->Apply(text) : text;
}

bool LocalizationManager::TryGetTranslation(std::string_view term, std::string& out,
                                            std::string_view language) {
    State& s = Loaded();
    std::string_view code = s.current.code;
    // An empty language means the current one; otherwise the value is tried as a code, then as a
    // name. On failure `out` keeps its value and nothing is logged here.
    if (!language.empty()) {
        const Language* found = s.table.FindByCode(language);
        if (!found) found = s.table.FindByName(language);
        if (!found) return false;
        code = found->code;
    }
    const std::string* text = s.table.Find(term, code);
    if (!text) return false;
    out = *text;
    return true;
}

bool LocalizationManager::HasTerm(std::string_view term) {
    return Loaded().table.Has(term);
}

TermType LocalizationManager::GetTermType(std::string_view term) {
    return Loaded().table.Type(term);
}

std::vector<std::string> LocalizationManager::Terms() {
    return Loaded().table.Terms();
}

std::vector<Language> LocalizationManager::Languages() {
    return Loaded().table.Languages();
}

std::string LocalizationManager::CurrentLanguage() {
    return Loaded().current.name;
}

std::string LocalizationManager::CurrentLanguageCode() {
    return Loaded().current.code;
}

bool LocalizationManager::SetCurrentLanguage(std::string_view name) {
    return Select(Loaded().table.FindByName(name), name);
}

bool LocalizationManager::SetCurrentLanguageCode(std::string_view code) {
    return Select(Loaded().table.FindByCode(code), code);
}

rx::Observable<std::string> LocalizationManager::OnLanguageChanged() {
    return rx::Observable<std::string>::Create([](rx::Observer<std::string> observer) {
        // Runs at each subscription, so it attaches to the list in use at that time, even if the
        // observable was made before a reset.
        std::weak_ptr<Handlers> weak = S().languageChanged;
        auto handlers = weak.lock();
        const engine::HookId id = handlers->Add([observer](const std::string& name) { observer.Next(name); });
        // Holds the list weakly, so disposing after a reset is harmless and a kept subscription
        // does not prolong the list's life.
        return rx::Disposable([weak, id] {
            if (auto list = weak.lock()) list->Remove(id);
        });
    });
}

}  // namespace platform::l10n

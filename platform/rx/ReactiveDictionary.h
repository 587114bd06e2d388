#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/rx/Observable.h"

namespace platform::rx {

template <class K, class V>
struct DictionaryAddEvent {
    K key;
    V value;
};
template <class K, class V>
struct DictionaryRemoveEvent {
    K key;
    V value;
};
template <class K, class V>
struct DictionaryReplaceEvent {
    K key;
    V oldValue;
    V newValue;
};

// A dictionary that reports its changes. Entries keep their insertion order. Every event is sent
// after the change is made, so handlers see the dictionary as it now is. Meant for the small
// collections of a scene (pages, found targets): lookups walk the entries.
template <class K, class V>
class ReactiveDictionary {
public:
    using Entry = std::pair<K, V>;

    ReactiveDictionary() : state_(std::make_shared<State>()) {}
    ReactiveDictionary(const ReactiveDictionary&) = delete;
    ReactiveDictionary& operator=(const ReactiveDictionary&) = delete;
    ReactiveDictionary(ReactiveDictionary&&) noexcept = default;
    ReactiveDictionary& operator=(ReactiveDictionary&&) noexcept = default;

    std::size_t Count() const { return state_->entries.size(); }
    bool ContainsKey(const K& key) const { return Find(key) != state_->entries.end(); }

    bool TryGetValue(const K& key, V& value) const {
        auto it = Find(key);
        if (it == state_->entries.end()) return false;
        value = it->second;
        return true;
    }
    // The value under `key`; std::out_of_range when there is none.
    const V& operator[](const K& key) const {
        auto it = Find(key);
        if (it == state_->entries.end()) throw std::out_of_range("ReactiveDictionary: no such key");
        return it->second;
    }

    // Adds a new entry; std::invalid_argument (and no change) when the key is already there.
    void Add(const K& key, const V& value) {
        if (ContainsKey(key)) throw std::invalid_argument("ReactiveDictionary: key already present");
        Insert(key, value);
    }
    // The indexer's assignment: replaces the value of an existing key, reported as a replace
    // whatever the values, or adds the entry.
    void Set(const K& key, const V& value) {
        auto state = state_;
        auto it = Find(key);
        if (it == state->entries.end()) {
            Insert(key, value);
            return;
        }
        DictionaryReplaceEvent<K, V> event{key, it->second, value};
        it->second = value;
        state->replaced.OnNext(event);
    }
    // Removes the entry of `key`; false when there is none.
    bool Remove(const K& key) {
        auto state = state_;
        auto it = Find(key);
        if (it == state->entries.end()) return false;
        DictionaryRemoveEvent<K, V> event{std::move(it->first), std::move(it->second)};
        state->entries.erase(it);
        state->removed.OnNext(event);
        state->countChanged.OnNext(state->entries.size());
        return true;
    }
    // Removes every entry: one reset event, then the count (when it changed).
    void Clear() {
        auto state = state_;
        const bool hadEntries = !state->entries.empty();
        state->entries.clear();
        state->reset.OnNext(Unit{});
        if (hadEntries) state->countChanged.OnNext(0);
    }

    auto begin() const { return state_->entries.cbegin(); }
    auto end() const { return state_->entries.cend(); }

    Observable<DictionaryAddEvent<K, V>> ObserveAdd() const { return state_->added.AsObservable(); }
    Observable<DictionaryRemoveEvent<K, V>> ObserveRemove() const { return state_->removed.AsObservable(); }
    Observable<DictionaryReplaceEvent<K, V>> ObserveReplace() const {
        return state_->replaced.AsObservable();
    }
    Observable<Unit> ObserveReset() const { return state_->reset.AsObservable(); }
    // The new count after every add, remove or clearing; with `notifyCurrent`, the count at once too.
    Observable<std::size_t> ObserveCountChanged(bool notifyCurrent = false) const {
        if (!notifyCurrent) return state_->countChanged.AsObservable();
        std::weak_ptr<State> weak = state_;
        return Observable<std::size_t>([weak](Observer<std::size_t> observer) -> Disposable {
            auto state = weak.lock();
            if (!state) {
                observer.Completed();
                return Disposable();
            }
            const std::size_t count = state->entries.size();
            auto shared = std::make_shared<Observer<std::size_t>>(std::move(observer));
            Disposable d = state->countChanged.AsObservable().Subscribe(Observer<std::size_t>{
                [shared](const std::size_t& n) { shared->Next(n); },
                [shared](std::exception_ptr e) { shared->Error(e); }, [shared] { shared->Completed(); }});
            shared->Next(count);
            return d;
        });
    }

private:
    struct State {
        std::vector<Entry> entries;
        Subject<DictionaryAddEvent<K, V>> added;
        Subject<DictionaryRemoveEvent<K, V>> removed;
        Subject<DictionaryReplaceEvent<K, V>> replaced;
        Subject<Unit> reset;
        Subject<std::size_t> countChanged;
    };

    typename std::vector<Entry>::iterator Find(const K& key) const {
        auto& entries = state_->entries;
        return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == key; });
    }
    void Insert(const K& key, const V& value) {
        auto state = state_;  // a handler may destroy this dictionary
        state->entries.emplace_back(key, value);
        state->added.OnNext(DictionaryAddEvent<K, V>{key, value});
        state->countChanged.OnNext(state->entries.size());
    }

    std::shared_ptr<State> state_;
};

}  // namespace platform::rx

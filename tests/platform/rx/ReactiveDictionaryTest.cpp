/*
 * Checks what a reactive dictionary reports as it changes and how its lookups behave. The fixture
 * subscribes to the separate event streams and writes what they deliver into one list of lines, so
 * a test can compare the order across streams as well as the contents. Events arrive inside the
 * call that changes the dictionary, so no frames are run. The moment of subscribing matters:
 * entries added earlier are not reported again.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rx/ReactiveDictionary.h"
#include "tests/platform/rx/Recorder.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace rx = platform::rx;

class ReactiveDictionaryTest : public testsupport::FrameTest {
protected:
    // One line per event, in the order they came.
    std::vector<std::string> events;
    // The handles are dropped, so the subscriptions stay until the dictionary goes. The handlers
    // capture this; the tests keep the followed dictionary as a local, which goes before the
    // fixture does.
    void Follow(const rx::ReactiveDictionary<int, std::string>& dict) {
        dict.ObserveAdd().Subscribe([this](const rx::DictionaryAddEvent<int, std::string>& e) {
            events.push_back("add " + std::to_string(e.key) + "=" + e.value);
        });
        dict.ObserveRemove().Subscribe([this](const rx::DictionaryRemoveEvent<int, std::string>& e) {
            events.push_back("remove " + std::to_string(e.key) + "=" + e.value);
        });
        dict.ObserveReplace().Subscribe([this](const rx::DictionaryReplaceEvent<int, std::string>& e) {
            events.push_back("replace " + std::to_string(e.key) + " " + e.oldValue + "->" + e.newValue);
        });
        dict.ObserveReset().Subscribe([this] { events.push_back("reset"); });
        dict.ObserveCountChanged().Subscribe(
            [this](std::size_t n) { events.push_back("count " + std::to_string(n)); });
    }
};

TEST_F(ReactiveDictionaryTest, ReportsEachChangeWithItsKeyAndValues) {
    rx::ReactiveDictionary<int, std::string> records;
    Follow(records);
    records.Add(1, "");
    records.Add(2, "clip-2");
    // A replace leaves the number of entries unchanged, so no count line follows it, while an add
    // or a remove is followed by one.
    records.Set(1, "clip-1");  // an existing key: a replace with old and new value
    records.Set(1, "clip-1");  // reported even when the value is the same
    records.Set(3, "clip-3");  // a new key: an add
    EXPECT_TRUE(records.Remove(2));
    // The key is already gone: the call reports false and adds no line to the events.
    EXPECT_FALSE(records.Remove(2));
    EXPECT_EQ(events, (std::vector<std::string>{"add 1=", "count 1", "add 2=clip-2", "count 2",
                                                "replace 1 ->clip-1", "replace 1 clip-1->clip-1",
                                                "add 3=clip-3", "count 3", "remove 2=clip-2", "count 2"}));

    std::vector<int> keys;
    for (const auto& [key, value] : records) keys.push_back(key);
    // Comparing with a vector makes the iteration order part of the check, along with the absence
    // of the removed key 2.
    EXPECT_EQ(keys, (std::vector<int>{1, 3}));
}

TEST_F(ReactiveDictionaryTest, LookupsAndARefusedAdd) {
    rx::ReactiveDictionary<int, std::string> dict;
    dict.Add(7, "seven");
    // Following starts after the first add, so an empty list below shows two things: the existing
    // entry was not replayed, and the refused add reported nothing.
    Follow(dict);
    EXPECT_THROW(dict.Add(7, "other"), std::invalid_argument);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dict[7], "seven");
    // Reading an absent key throws and does not insert it, unlike std::map; the count of 1 at the
    // end confirms that. The cast discards the unused result.
    EXPECT_THROW((void)dict[8], std::out_of_range);

    std::string value = "untouched";
    // A failed lookup leaves the caller's variable as it was.
    EXPECT_FALSE(dict.TryGetValue(8, value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(dict.TryGetValue(7, value));
    EXPECT_EQ(value, "seven");
    EXPECT_TRUE(dict.ContainsKey(7));
    EXPECT_EQ(dict.Count(), 1u);
}

TEST_F(ReactiveDictionaryTest, HandlersSeeTheDictionaryAfterTheChange) {
    rx::ReactiveDictionary<std::string, int> found;
    std::vector<std::string> seen;
    found.ObserveRemove().Subscribe([&](const rx::DictionaryRemoveEvent<std::string, int>& e) {
        // The handler asks the dictionary itself during the delivery. The entry is already gone by
        // then, so the removed key and value have to travel in the event. After the first removal
        // one entry is left, after the second none.
        seen.push_back(e.key + (found.ContainsKey(e.key) ? " still there" : " gone") +
                       (found.Count() == 0 ? ", now empty" : ""));
    });
    found.Add("page-lion-1", 1);
    found.Add("page-cat-2", 2);
    found.Remove("page-lion-1");
    found.Remove("page-cat-2");
    EXPECT_EQ(seen, (std::vector<std::string>{"page-lion-1 gone", "page-cat-2 gone, now empty"}));
}

TEST_F(ReactiveDictionaryTest, ClearResetsAndCountsOnlyWhenSomethingWasThere) {
    rx::ReactiveDictionary<int, std::string> dict;
    dict.Add(1, "a");
    dict.Add(2, "b");
    Follow(dict);
    rxtest::Recorder<std::size_t> counts;
    // Passing true delivers the present count, 2, on subscribing; the subscription made by Follow
    // gets changes only.
    counts.Watch(dict.ObserveCountChanged(true));
    dict.Clear();
    // Clearing an empty dictionary still reports a reset, but no count, as that stays at 0.
    dict.Clear();
    EXPECT_EQ(events, (std::vector<std::string>{"reset", "count 0", "reset"}));
    EXPECT_EQ(counts.Values(), (std::vector<std::size_t>{2, 0}));
    EXPECT_EQ(dict.Count(), 0u);
}

}  // namespace

/*
 * These tests pin down what the containers, the string registry and the subject and observer links
 * promise their callers: growth steps, results for bad indexes, and who deletes what. Ownership is
 * checked with objects that add to a counter outside themselves when they die. The registry is
 * reached through one shared instance, so its tests use names of their own and give back every use
 * they take, ending at a count of 0. The longer tests run thousands of steps, one of them against
 * a plain vector as the model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sys/common_strings.h"
#include "sys/ext_int_array.h"
#include "sys/ext_ptr_array.h"
#include "sys/hash_map.h"
#include "sys/hash_table.h"
#include "sys/orvalex_object.h"
#include "sys/subject_observer.h"
#include "text/string_buffer.h"

namespace {
// Adds one to the caller's counter when destroyed, which shows whether a container deleted it. The
// counter must outlive the object.
struct Counted : OrvalexObject {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};
}  // namespace

// Capacity is noted only when it changes. The 401st append is the first that 400 slots cannot
// hold, so it brings the last step, to 800.
TEST(ExtPtrArray, GrowsFiftyThenDoubling) {
    ExtPtrArray a;
    EXPECT_EQ(a.capacity(), 0);
    std::vector<int32_t> capacities;
    int dummy;
    for (int i = 0; i < 401; ++i) {
        a.append(&dummy);
        if (capacities.empty() || capacities.back() != a.capacity())
            capacities.push_back(a.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{50, 100, 200, 400, 800}));
}

TEST(ExtPtrArray, RemovePopLastAndIndexes) {
    ExtPtrArray a;
    EXPECT_EQ(a.pop(), nullptr);
    EXPECT_EQ(a.last(), nullptr);
    int v[4];
    for (int& x : v) a.append(&x);
    // With four elements the valid indexes are 0 to 3; one past the end and -1 both give null and
    // remove nothing.
    EXPECT_EQ(a.removeAt(4), nullptr);
    EXPECT_EQ(a.removeAt(-1), nullptr);
    EXPECT_EQ(a.removeAt(1), &v[1]);
    ASSERT_EQ(a.getSize(), 3);
    EXPECT_EQ(a.elementAt(0), &v[0]);
    EXPECT_EQ(a.elementAt(1), &v[2]);
    EXPECT_EQ(a.elementAt(2), &v[3]);
    // Taking the last element moves nothing: v[0] and v[2] remain, so last() and then pop() give
    // v[2], and v[0] is left alone.
    EXPECT_EQ(a.removeAt(2), &v[3]);
    EXPECT_EQ(a.last(), &v[2]);
    EXPECT_EQ(a.pop(), &v[2]);
    EXPECT_EQ(a.getSize(), 1);
}

// Removing from the front (constant time) mixed with appends, inserts and
// removals elsewhere keeps the same elements as a plain vector, through the
// growth that takes the freed front slots back.
TEST(ExtPtrArray, FrontRemovalsAgreeWithAVector) {
    // Both ways of making an array must behave alike: 15 first slots from createWithSlots, or none
    // until the first append.
    for (bool inlineSlots : {false, true}) {
        ExtPtrArray* a = inlineSlots ? ExtPtrArray::createWithSlots(15, 15) : new ExtPtrArray();
        std::vector<void*> model;
        static int cells[1000];
        // A fixed start value gives the same steps in every run, so a failure can be repeated. The
        // unsigned arithmetic wraps by definition.
        uint32_t state = 7;
        for (int step = 0; step < 20000; ++step) {
            state = state * 1664525u + 1013904223u;
            // Of ten values, 0 to 3 append, 4 to 7 remove the front, 8 inserts and 9 removes at
            // some index. Additions and removals balance, so the array often runs short or empty.
            // With an empty model 8 and 9 do nothing, which also avoids a remainder by zero.
            uint32_t op = (state >> 8) % 10;
            void* p = &cells[(state >> 12) % 1000];
            if (op < 4) {
                a->append(p);
                model.push_back(p);
            } else if (op < 8) {
                // This runs on an empty array as well, where the answer must be null.
                EXPECT_EQ(a->removeAt(0), model.empty() ? nullptr : model.front());
                if (!model.empty()) model.erase(model.begin());
            } else if (op == 8 && !model.empty()) {
                int32_t at = static_cast<int32_t>((state >> 4) % model.size());
                a->insertAt(at, p);
                model.insert(model.begin() + at, p);
            } else if (!model.empty()) {
                int32_t at = static_cast<int32_t>((state >> 4) % model.size());
                EXPECT_EQ(a->removeAt(at), model[static_cast<size_t>(at)]);
                model.erase(model.begin() + at);
            }
            ASSERT_EQ(a->getSize(), static_cast<int32_t>(model.size()));
            ASSERT_GE(a->capacity(), a->getSize());
            if (!model.empty()) {
                ASSERT_EQ(a->elementAt(0), model.front());
                ASSERT_EQ(a->last(), model.back());
                // The same cell can be in the array more than once, so the expected index is that
                // of the first match, not size minus one.
                ASSERT_EQ(a->indexOf(model.back()),
                          static_cast<int32_t>(std::find(model.begin(), model.end(), model.back()) -
                                               model.begin()));
            }
        }
        // slots() has to start at the first remaining element, even after front removals have left
        // free slots before it.
        for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(a->slots()[i], model[i]);
        delete a;
    }
}

TEST(ExtPtrArray, ClearingDeletesOnlyWhenAsked) {
    int deaths = 0;
    {
        ExtPtrArray a;
        // The cast to the base comes before the pointer loses its type in the array, so that
        // clearing can treat it as an OrvalexObject again.
        a.append(static_cast<OrvalexObject*>(new Counted(&deaths)));
        a.append(nullptr);
        a.append(static_cast<OrvalexObject*>(new Counted(&deaths)));
        a.clearAndDeleteObjects();
        EXPECT_EQ(a.getSize(), 0);
        // The null between the two objects is passed over; only the two real ones die.
        EXPECT_EQ(deaths, 2);
        // Declared after the array, kept is destroyed before it. The array's destructor then still
        // holds its address and must not touch the object.
        Counted kept(&deaths);
        a.append(static_cast<OrvalexObject*>(&kept));
    }  // the array's destructor does not delete the element; kept dies on its own
    EXPECT_EQ(deaths, 3);
}

TEST(ExtPtrArray, SortsWithComparison) {
    ExtPtrArray a;
    int v[] = {5, 1, 4, 1, 3};
    for (int& x : v) a.append(&x);
    // The comparison gets the stored pointers themselves, not pointers to the slots as with qsort.
    // Subtracting cannot overflow with values this small.
    a.sort([](const void* x, const void* y) {
        return *static_cast<const int*>(x) - *static_cast<const int*>(y);
    });
    std::vector<int> got;
    for (int i = 0; i < a.getSize(); ++i) got.push_back(*a.at<int>(i));
    EXPECT_EQ(got, (std::vector<int>{1, 1, 3, 4, 5}));
}

TEST(ExtIntArray, IndexRemoveAndGrowth) {
    // Two slots at first and three more per growth: the third value raises the capacity to 5,
    // which the fifth just fills.
    ExtIntArray a(2, 3);
    for (int v : {7, 1, 7, 2, 7}) a.append(v);
    EXPECT_EQ(a.capacity(), 5);
    EXPECT_EQ(a.indexOf(2), 3);
    EXPECT_EQ(a.indexOf(9), -1);
    // Reading outside the array gives 0, so a caller cannot tell it from a stored 0 without
    // checking the size.
    EXPECT_EQ(a.valueAt(5), 0);
    EXPECT_EQ(a.valueAt(-1), 0);
    // Every 7 goes, not just the first: 7, 1, 7, 2, 7 becomes 1, 2.
    a.removeValue(7);
    ASSERT_EQ(a.getSize(), 2);
    EXPECT_EQ(a.valueAt(0), 1);
    EXPECT_EQ(a.valueAt(1), 2);
    a.removeAt(9);
    EXPECT_EQ(a.getSize(), 2);
    int32_t out[2];
    a.copyTo(out);
    EXPECT_EQ(out[1], 2);
}

TEST(HashMap, BucketHashIsPolynomialModPrime) {
    EXPECT_EQ(HashMap::hashName(""), 0u);
    EXPECT_EQ(HashMap::hashName("a"), 97u);
    // Each step multiplies by 257 and adds the next byte: 97 * 257 + 98 = 25027, still below the
    // modulus.
    EXPECT_EQ(HashMap::hashName("ab"), (97u * 257u + 98u) % 65521u);
    // bytes above 127 are taken as unsigned
    EXPECT_EQ(HashMap::hashName("\xC3\xA9"), (0xC3u * 257u + 0xA9u) % 65521u);
    HashMap m(100);
    // Bytes above 127 taken as signed could make the hash negative and the bucket index fall
    // outside 0 to 99.
    EXPECT_GE(m.bucketOf("\xFF\xFE\xFD"), 0);
    EXPECT_LT(m.bucketOf("\xFF\xFE\xFD"), 100);
}

// The map owns its values: replacing or removing one deletes it. Putting the same object again
// must not, or the map would keep a dead pointer.
TEST(HashMap, PutReplacesAndDeletesOldValue) {
    int deaths = 0;
    HashMap m(100);
    Counted* first = new Counted(&deaths);
    m.put("k\xC3\xA9y", first);
    m.put("k\xC3\xA9y", first);  // the same object: nothing deleted
    EXPECT_EQ(deaths, 0);
    m.put("k\xC3\xA9y", new Counted(&deaths));
    EXPECT_EQ(deaths, 1);
    EXPECT_NE(m.find("k\xC3\xA9y"), nullptr);
    // Names are matched byte for byte, so a capital K is another name.
    EXPECT_EQ(m.find("K\xC3\xA9y"), nullptr);
    OrvalexObject* value = nullptr;
    const char* own = m.findWithName("k\xC3\xA9y", &value);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own, "k\xC3\xA9y");
    EXPECT_EQ(value, m.find("k\xC3\xA9y"));
    m.remove("missing");
    m.remove("k\xC3\xA9y");
    // One death came from the replacement and one from this removal; removing the missing name
    // added none.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(m.find("k\xC3\xA9y"), nullptr);
}

// With 200 names in 3 buckets at least one bucket holds 67 or more, so finding a value depends on
// comparing names within a bucket.
TEST(HashMap, ManyNamesInFewBuckets) {
    HashMap m(3);
    for (int i = 0; i < 200; ++i)
        m.put(("n" + std::to_string(i)).c_str(), new StringBuffer(std::to_string(i).c_str()));
    for (int i = 0; i < 200; i += 7) {
        auto* v = dynamic_cast<StringBuffer*>(m.find(("n" + std::to_string(i)).c_str()));
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->getString(), std::to_string(i).c_str());
    }
}

// The values are locals, so a table that tried to delete them would break. Replacing or removing
// key 3 must leave key 13 alone, though both are in one bucket.
TEST(HashTable, DoesNotOwnValues) {
    HashTable t(10);
    int a = 1, b = 2;
    t.put(3, &a);
    t.put(13, &b);  // same bucket
    EXPECT_EQ(t.find(3), &a);
    EXPECT_EQ(t.find(13), &b);
    t.put(3, &b);
    EXPECT_EQ(t.find(3), &b);
    t.remove(3);
    EXPECT_EQ(t.find(3), nullptr);
    EXPECT_EQ(t.find(13), &b);
    EXPECT_EQ(a, 1);
}

// Equal texts give the same pointer, and each intern needs its own release; the name is gone only
// after the last.
TEST(CommonStrings, InternSharesAndCountsUsers) {
    CommonStrings& pool = CommonStrings::instance();
    const char* a = pool.intern("pool-test-tag");
    const char* b = pool.intern("pool-test-tag");
    EXPECT_EQ(a, b);
    EXPECT_EQ(pool.userCount("pool-test-tag"), 2);
    pool.release(a);
    EXPECT_EQ(pool.userCount("pool-test-tag"), 1);
    pool.release(b);
    EXPECT_EQ(pool.userCount("pool-test-tag"), 0);
}

// Many names in and out of the registry: every name keeps its count and its
// copy while others around it come and go, and added users count as interned ones.
TEST(CommonStrings, ManyNamesComeAndGo) {
    CommonStrings& pool = CommonStrings::instance();
    const int kNames = 20000;
    std::vector<std::string> names;
    std::vector<const char*> own;
    for (int i = 0; i < kNames; ++i) {
        names.push_back("registry-churn-" + std::to_string(i));
        own.push_back(pool.intern(names.back().c_str()));
    }
    // Released by text, not by the registry's pointer. This was the only use of each even name, so
    // its delta below stays 0.
    for (int i = 0; i < kNames; i += 2) pool.release(names[static_cast<size_t>(i)].c_str());
    std::vector<int32_t> delta(own.size(), 0);
    for (int i = 1; i < kNames; i += 2) delta[static_cast<size_t>(i)] = 2;
    pool.addUsers(own.data(), delta.data(), own.size());
    for (int i = 0; i < kNames; ++i) {
        const std::string& name = names[static_cast<size_t>(i)];
        // Odd names have one use from intern and two added: 3. The intern below adds a fourth,
        // which is why -4 later clears them.
        ASSERT_EQ(pool.userCount(name.c_str()), i % 2 ? 3 : 0) << name;
        if (i % 2) {
            EXPECT_EQ(pool.intern(name.c_str()), own[static_cast<size_t>(i)]);
            EXPECT_STREQ(own[static_cast<size_t>(i)], name.c_str());
        }
    }
    // A negative count releases; the last user takes the entry with it.
    for (int i = 1; i < kNames; i += 2) delta[static_cast<size_t>(i)] = -4;
    pool.addUsers(own.data(), delta.data(), own.size());
    for (int i = 0; i < kNames; ++i)
        EXPECT_EQ(pool.userCount(names[static_cast<size_t>(i)].c_str()), 0);
    // Only the first 14 bytes count, so "XYZ" is left out and the result is the same entry that
    // intern finds for "registry-bytes".
    const char* bytes = pool.internBytes("registry-bytesXYZ", 14);
    EXPECT_STREQ(bytes, "registry-bytes");
    EXPECT_EQ(pool.intern("registry-bytes"), bytes);
    EXPECT_EQ(pool.userCount("registry-bytes"), 2);
    pool.releaseOwn(bytes);
    EXPECT_EQ(pool.userCount("registry-bytes"), 1);
    pool.releaseOwn(bytes);
    EXPECT_EQ(pool.userCount("registry-bytes"), 0);
    // A name whose last use has gone can be interned afresh and starts again at one use.
    const char* again = pool.intern("registry-bytes");
    EXPECT_EQ(pool.userCount("registry-bytes"), 1);
    pool.release(again);
    EXPECT_EQ(pool.userCount("registry-bytes"), 0);
}

namespace {
struct Watcher : Observer {
    int told = 0;
    int lastArg = -1;
    void subjectGone(int32_t arg) override {
        ++told;
        lastArg = arg;
    }
};
// Sets the number that observers receive in subjectGone when this subject dies.
struct Watched : Subject {
    explicit Watched(int32_t arg) { m_notifyArg = arg; }
};
}  // namespace

// The second attach of w1 adds no link, so it is told once. Afterwards neither observer counts the
// dead subject any more.
TEST(SubjectObserver, SubjectDeathTellsEachLiveObserverOnce) {
    Watcher w1, w2;
    {
        Watched s(42);
        s.attach(&w1);
        s.attach(&w1);  // already attached
        s.attach(&w2);
        EXPECT_EQ(s.observerCount(), 2);
        EXPECT_EQ(w1.subjectCount(), 1);
    }
    EXPECT_EQ(w1.told, 1);
    EXPECT_EQ(w1.lastArg, 42);
    EXPECT_EQ(w2.told, 1);
    EXPECT_EQ(w1.subjectCount(), 0);
    EXPECT_EQ(w2.subjectCount(), 0);
}

// The observer dies first here. Were it still attached, the subject's own end would call into a
// destroyed object.
TEST(SubjectObserver, ObserverDeathDetachesFromSubject) {
    Watched s(1);
    {
        Watcher w;
        s.attach(&w);
        EXPECT_EQ(s.observerCount(), 1);
    }
    EXPECT_EQ(s.observerCount(), 0);
}

TEST(OrvalexObject, SerialNumbersIncrease) {
    StringBuffer a, b;
    // Compared with greater-than, not plus one: the test asks only for rising numbers.
    EXPECT_GT(b.objectSerial(), a.objectSerial());
    EXPECT_GE(a.objectSerial(), 100u);
}

TEST(HashMap, GrowableMapKeepsEveryEntryFindable) {
    HashMap m(100);
    // Growth has to be asked for: the map named fixed below takes 1000 entries and keeps its 100
    // buckets.
    m.enableGrowth();
    for (int i = 0; i < 20000; ++i)
        m.put(("name" + std::to_string(i)).c_str(), new StringBuffer("v"));
    EXPECT_GT(m.bucketCount(), 100);
    EXPECT_EQ(m.size(), 20000);
    // Steps of 997 look up 21 names, from name0 to name19940, spread over the whole range of
    // insertions.
    for (int i = 0; i < 20000; i += 997)
        EXPECT_NE(m.find(("name" + std::to_string(i)).c_str()), nullptr);
    m.remove("name5");
    EXPECT_EQ(m.size(), 19999);
    EXPECT_EQ(m.find("name5"), nullptr);
    HashMap fixed(100);
    for (int i = 0; i < 1000; ++i) fixed.put(std::to_string(i).c_str(), nullptr);
    EXPECT_EQ(fixed.bucketCount(), 100);
}

TEST(ExtPtrArray, FirstSlotsInTheArraysBlockGrowLikeAnyOther) {
    ExtPtrArray* a = ExtPtrArray::createWithSlots(15, 15);
    EXPECT_EQ(a->capacity(), 15);
    EXPECT_EQ(a->growthIncrement(), 15);
    EXPECT_EQ(a->last(), nullptr);
    std::vector<int> values(100);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 100; ++i) {
        a->append(&values[i]);
        if (capacities.empty() || capacities.back() != a->capacity())
            capacities.push_back(a->capacity());
    }
    // Growth doubles here too, although the increment is 15: the 16th, 31st and 61st appends bring
    // 30, 60 and 120.
    EXPECT_EQ(capacities, (std::vector<int32_t>{15, 30, 60, 120}));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a->elementAt(i), &values[i]);
    // Front removal must still work once the elements have outgrown the first slots.
    EXPECT_EQ(a->removeAt(0), &values[0]);
    EXPECT_EQ(a->getSize(), 99);
    delete a;
}

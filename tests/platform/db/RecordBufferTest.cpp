/*
 * Tests TRecordBuffer, a row of Variant values. It checks that every value kind survives storage,
 * that SetValue and Clone keep rows independent, and that field comparisons order nulls, numbers
 * and texts. It also checks that rows past 64 KiB still work, and that a failed allocation during
 * Clone or construction leaves the source usable. Replacements of the global operator new and
 * delete let a test make one chosen allocation throw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/db/RecordBuffer.h"

// Allocation failure on demand: while armed, the n-th allocation through
// operator new (counting from 1) fails. The replacements allocate with malloc and
// release with free, a pair the compiler cannot see through when it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// While positive, the counter goes down on each allocation. The allocation that takes it to zero
// fails, and the counter then stays at zero, so each arming fails exactly one allocation.
int allocationsUntilFailure = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) throw std::bad_alloc();
    // A zero-size request still asks malloc for one byte, so a non-null pointer is returned.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return nullptr;
    return std::malloc(size ? size : 1);
}
// Every delete form releases with free, matching the malloc used above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

TEST(RecordBuffer, KeepsEveryValueKind) {
    const std::vector<Variant> values{Variant(), Variant::Null(), Variant(int64_t{-9007199254740993}), Variant(2.5),
                                      Variant("设置分录"), Variant(""), Variant(true),
                                      Variant(TDateTime(45356.5)), Variant::ArrayOf({1, "a"})};
    TRecordBuffer row(values);
    ASSERT_EQ(row.Count(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row.Value(i).Type(), values[i].Type());
        EXPECT_TRUE(row.Value(i) == values[i]);
    }
    // Empty and Null both count as null, while the empty text at index 5 does not.
    EXPECT_TRUE(row.IsNull(0));
    EXPECT_TRUE(row.IsNull(1));
    EXPECT_FALSE(row.IsNull(5));
    EXPECT_EQ(row.TextView(4), "设置分录");
}

TEST(RecordBuffer, SetValueAndCloneKeepHeldValuesApart) {
    TRecordBuffer row(std::vector<Variant>{Variant("a"), Variant::ArrayOf({1, 2}), Variant(3)});
    // The clone is taken before the changes, so it must still show the old text and the
    // two-element array.
    TRecordBuffer copy = row.Clone();
    row.SetValue(0, Variant("longer text"));
    row.SetValue(1, Variant::ArrayOf({9}));
    EXPECT_EQ(row.Value(0).AsString(), "longer text");
    EXPECT_EQ(row.Value(1)[0].AsInt(), 9);
    EXPECT_EQ(row.Value(2).AsInt(), 3);
    EXPECT_EQ(copy.Value(0).AsString(), "a");
    EXPECT_EQ(copy.Value(1).Count(), 2);
    // Index 3 is one past the three fields and throws.
    EXPECT_THROW(row.SetValue(3, Variant(1)), EVariantError);
}

TEST(RecordBuffer, CompareOrdersNullsNumbersAndTexts) {
    TRecordBuffer a(std::vector<Variant>{Variant::Null(), Variant(2), Variant("abc"), Variant(1.5)});
    TRecordBuffer b(std::vector<Variant>{Variant(0), Variant(2.0), Variant("ABD"), Variant(true)});
    // Null sorts before 0, and 2 equals 2.0 on the next line.
    EXPECT_LT(TRecordBuffer::Compare(a, 0, b, 0), 0);
    EXPECT_EQ(TRecordBuffer::Compare(a, 1, b, 1), 0);
    EXPECT_GT(TRecordBuffer::Compare(a, 2, b, 2), 0);          // 'a' > 'A' by bytes
    EXPECT_LT(TRecordBuffer::Compare(a, 2, b, 2, true), 0);    // abc < ABD ignoring case
    EXPECT_GT(TRecordBuffer::Compare(a, 3, b, 3), 0);          // true is -1
    // CompareWith compares a field with an outside Variant by the same rules, including the
    // ignore-case flag.
    EXPECT_EQ(a.CompareWith(2, Variant("ABC"), true), 0);
    EXPECT_LT(a.CompareWith(1, Variant(2.5)), 0);
    EXPECT_EQ(a.CompareWith(0, Variant::Null()), 0);
}

TEST(RecordBuffer, LargeRowsSwitchToWideOffsets) {
    const std::string big(70000, 'x');
    TRecordBuffer row(std::vector<Variant>{Variant("a"), Variant(1), Variant("b")});
    // Replacing the integer with 70000 bytes pushes the row past 64 KiB, and the field after it
    // must still read correctly.
    row.SetValue(1, Variant(big));   // grows past 64 KiB
    EXPECT_EQ(row.Value(1).AsString(), big);
    EXPECT_EQ(row.TextView(2), "b");
    TRecordBuffer copy = row.Clone();
    row.SetValue(1, Variant(2));     // and back
    EXPECT_EQ(row.Value(1).AsInt(), 2);
    EXPECT_EQ(row.TextView(0), "a");
    // After shrinking back, the row is under 100 bytes, so it does not keep the large layout.
    EXPECT_LT(row.ByteSize(), 100u);
    EXPECT_EQ(copy.Value(1).AsString().size(), big.size());
    // A row built from two large texts reads correctly straight from construction.
    EXPECT_EQ(TRecordBuffer(std::vector<Variant>{Variant(big), Variant(big)}).Value(1).AsString(), big);
}

TEST(RecordBuffer, AFailedAllocationLeavesTheSourceIntact) {
    // Every array is held beside the block and copied on its own allocation.
    const std::vector<Variant> values{Variant::ArrayOf({1}), Variant("text"), Variant::ArrayOf({2}),
                                      Variant::ArrayOf({3})};
    // Each run fails a different one of the first three allocations that Clone makes. After each
    // failure the source must still read its arrays, and a later Clone must succeed.
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        TRecordBuffer row(values);
        allocationsUntilFailure = failing;
        EXPECT_THROW((void)row.Clone(), std::bad_alloc);
        allocationsUntilFailure = 0;
        EXPECT_EQ(3, row.Value(3)[0].AsInt());
        EXPECT_EQ(1, row.Value(0)[0].AsInt());
        TRecordBuffer copy = row.Clone();
        EXPECT_EQ(2, copy.Value(2)[0].AsInt());
    }
    // Building a row fails the same way without leaving anything behind.
    allocationsUntilFailure = 2;
    EXPECT_THROW(TRecordBuffer{values}, std::bad_alloc);
    allocationsUntilFailure = 0;
}

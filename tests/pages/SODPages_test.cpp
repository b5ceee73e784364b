// The three share-of-damping pages: each writes its own curves and numbers and only its own bits
// of the damping flag word, and a second store without edits writes nothing.
#include "DampingGroups.h"
#include "SOD1Page.h"
#include "SOD2Page.h"
#include "SOD3Page.h"
#include "page_fixture.h"

#include <utility>
#include <vector>

namespace {

// Set before each page opens; every bit outside the mask that a page clears must come back
// unchanged.
constexpr int kDemoFlags = 0x1F1F;

struct Typed {
    int edit;
    const char* text;
};

struct StoredCurve {
    int key;
    const char* x;
    const char* y;
};

// typed is applied before boxes. numbers defaults to empty for pages that write no plain values.
struct RoundTrip {
    std::vector<Typed> typed;
    std::vector<int> boxes;
    int flags;
    std::vector<StoredCurve> curves;
    std::vector<std::pair<int, double>> numbers{};
};

// The four boxes clear bits 0x0303, so the expected word is 0x1F1F & ~0x0303 = 0x1C1C. Typed 70 at
// 1462 becomes the second Y point of curve 70, and 0.5 is stored with two decimals as 0.50.
const RoundTrip kDamping1{{{1462, "70"}, {1475, "0.5"}, {1467, "35"}, {1477, "0.9"}},
                          {1456, 1663, 1464, 1478},
                          kDemoFlags & ~0x0303,
                          {{70, "5;40;", "20;70;"},
                           {71, "10;60;", "1.00;0.50;"},
                           {75, "5;35;", "0;70;"},
                           {76, "10;60;", "1.00;0.90;"}}};

// 0x1F1F & ~0x1414 = 0x0B0B. Curve 73 keeps all six points, and 95 typed at 1511 becomes its last
// Y point.
const RoundTrip kDamping2{{{1484, "90"}, {1489, "0.4"}, {1511, "95"}, {1500, "70"}},
                          {1478, 1493, 1490, 1503},
                          kDemoFlags & ~0x1414,
                          {{68, "10;40;", "0;90;"},
                           {69, "10;60;", "1.00;0.40;"},
                           {73, "5;10;20;30;40;50;", "0;10;30;50;70;95;"},
                           {74, "10;70;", "1.00;0.60;"}}};

// 0x1F1F & ~0x0808 = 0x1717. Besides curve 72, this page writes three plain numbers: 4300, 4301
// and 163.
const RoundTrip kDamping3{{{1509, "60"}, {1773, "20"}, {1774, "15"}, {1775, "7"}},
                          {1504, 1510},
                          kDemoFlags & ~0x0808,
                          {{72, "20;80;", "10;60;"}},
                          {{4300, 20}, {4301, 15}, {163, 7}}};

class SODPages : public PageTest {
  protected:
    template <class Page> void StoreRoundTrip(const RoundTrip& trip) {
        SetDbValue(kDampingFlags, kDemoFlags);
        auto page = OpenPage<Page>();
        // Cleared after the load so that Changed covers only the stores below.
        ClearChanged();
        for (const Typed& typed : trip.typed) {
            Type(*page, typed.edit, typed.text);
        }
        for (int box : trip.boxes) {
            Click(*page, box);
        }
        // Validation must pass before the store, or the expected values would not be the ones
        // written.
        EXPECT_TRUE(page->ValidateAll());
        EXPECT_TRUE(page->StoreValues());
        EXPECT_EQ(DbValue(kDampingFlags), trip.flags);
        for (const StoredCurve& curve : trip.curves) {
            EXPECT_EQ(DbCurve(curve.key).Val_Data_Dim1, curve.x) << curve.key;
            EXPECT_EQ(DbCurve(curve.key).Val_Data_Dim2, curve.y) << curve.key;
            EXPECT_TRUE(Changed(curve.key)) << curve.key;
        }
        for (const auto& [key, value] : trip.numbers) {
            EXPECT_EQ(DbValue(key), value) << key;
        }
        // A second store with no edits must write neither the flag word nor any curve.
        ClearChanged();
        EXPECT_TRUE(page->StoreValues());
        EXPECT_FALSE(Changed(kDampingFlags));
        for (const StoredCurve& curve : trip.curves) {
            EXPECT_FALSE(Changed(curve.key)) << curve.key;
        }
    }
};

// The pages run one after another in a single test. Each round trip resets the flag word to
// kDemoFlags first, so no page sees another page's bits.
TEST_F(SODPages, EachPageWritesItsValuesAndOnlyItsOwnBits) {
    {
        SCOPED_TRACE("Damping I");
        StoreRoundTrip<CSOD1Page>(kDamping1);
    }
    {
        SCOPED_TRACE("Damping II");
        StoreRoundTrip<CSOD2Page>(kDamping2);
    }
    {
        SCOPED_TRACE("Damping III");
        StoreRoundTrip<CSOD3Page>(kDamping3);
    }
}

} // namespace

/*
 * Adds to PageTest a validation check and the printout frame shared by the damping page tests.
 * ExpectValidation opens a new page for each OrderCase and types its points. It then requires
 * ValidateAll to fail with exactly one beep and the focus on the refused edit, or to pass without
 * a beep when refused is 0.
 */
#pragma once
// Helpers of the share-of-damping page tests.
#include "page_fixture.h"

#include <QApplication>

#include <string>
#include <vector>

struct TypedPoint {
    int edit;
    const char* text;
};

// Points typed on a freshly opened page, and the edit whose check ValidateAll stops at (0: none).
struct OrderCase {
    std::vector<TypedPoint> typed;
    int refused;
};

class SODPageTest : public PageTest {
  protected:
    template <class Page> void ExpectValidation(const OrderCase& c) {
        auto page = OpenPage<Page>();
        page->show();
        QApplication::setActiveWindow(page.get());
        std::string typed;
        for (const TypedPoint& point : c.typed) {
            Type(*page, point.edit, point.text);
            typed += std::to_string(point.edit) + "=" + point.text + " ";
        }
        SCOPED_TRACE(typed);
        EXPECT_EQ(page->ValidateAll(), c.refused == 0);
        EXPECT_EQ(m_ui.Beeps(), c.refused == 0 ? 0 : 1);
        if (c.refused != 0) {
            EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, c.refused));
        }
        // Cleared so that the beep count of the next case starts from zero.
        m_ui.ClearRecord();
    }

    static std::string StarLines() {
        const std::string stars(76, '*');
        return stars + "\r\n" + stars + "\r\n";
    }
};

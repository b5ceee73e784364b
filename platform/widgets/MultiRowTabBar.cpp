/*
 * Lays out its tabs itself in wrapped rows instead of using QTabBar's single-row geometry.
 * TabWidths caps each tab at the bar's width, SplitTabRows groups the tabs into rows, and Layout
 * stretches each row of a multi-row bar to the full width and orders the rows so the selected one
 * is lowest. Painting, hit testing and height-for-width all recompute that layout at the current
 * width, and nothing is cached. Mouse events are handled here and accepted, so the base class's
 * press and move handling does not run.
 */
#include "MultiRowTabBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>
#include <numeric>

// Greedy fill: a tab starts a new row when it would push its row past width, and the first tab
// always starts one. Widths 40, 50 and 30 at width 100 give starts {0, 2}, because 40 + 50 fits
// and 90 + 30 does not. An empty list gives no rows, and a tab wider than width gets a row to
// itself.
std::vector<int> SplitTabRows(const std::vector<int>& widths, int width) {
    std::vector<int> starts;
    int used = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (starts.empty() || used + widths[i] > width) {
            starts.push_back(static_cast<int>(i));
            used = 0;
        }
        used += widths[i];
    }
    return starts;
}

CMultiRowTabBar::CMultiRowTabBar(QWidget* parent) : QTabBar(parent) {
    // Scroll buttons and eliding are off so every tab keeps its full width, and the
    // height-for-width policy lets layouts ask how many rows a width needs.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setExpanding(false);
    setDrawBase(false);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A change of current tab can move its row to the bottom, so the whole bar is repainted.
    connect(this, &QTabBar::currentChanged, this, [this] { update(); });
}

// The widest tab's width and the highest tab's height, the height of a row.
QSize CMultiRowTabBar::LargestTab() const {
    QSize largest(0, 0);
    for (int i = 0; i < count(); ++i) {
        largest = largest.expandedTo(tabSizeHint(i));
    }
    return largest;
}

// A tab widget gives its bar its own width; elsewhere the bar's layout does.
int CMultiRowTabBar::LayoutWidth() const {
    if (auto* tabs = qobject_cast<const QTabWidget*>(parentWidget())) {
        return tabs->width();
    }
    return width();
}

std::vector<int> CMultiRowTabBar::TabWidths(int width) const {
    std::vector<int> widths;
    for (int i = 0; i < count(); ++i) {
        // Capping a too-wide tab at the bar width keeps it to a row of its own instead of
        // overflowing the row.
        widths.push_back(std::min(tabSizeHint(i).width(), width));
    }
    return widths;
}

std::vector<QRect> CMultiRowTabBar::Layout(int width) const {
    const std::vector<int> widths = TabWidths(width);
    std::vector<int> starts = SplitTabRows(widths, width);
    const int rows = static_cast<int>(starts.size());
    starts.push_back(count());
    int selectedRow = 0;
    // Finds the row holding the current tab; with no current tab (-1), row 0 is used.
    while (selectedRow + 1 < rows && starts[selectedRow + 1] <= currentIndex()) {
        ++selectedRow;
    }
    std::vector<QRect> rects(widths.size());
    const int rowHeight = LargestTab().height();
    for (int row = 0; row < rows; ++row) {
        const int first = starts[row];
        const int last = starts[row + 1];
        // Rows turn round so that the selected one comes last, nearest the page.
        const int line = (row - selectedRow - 1 + 2 * rows) % rows;
        const int natural = std::accumulate(widths.begin() + first, widths.begin() + last, 0);
        // A single row keeps the tabs' natural widths; with several rows, the width left over is
        // spread across the row.
        const int spare = rows > 1 ? width - natural : 0;
        int x = 0;
        for (int i = first; i < last; ++i) {
            // Each tab gets the difference of two floored running shares, so the extras add up
            // exactly to spare. A spare of 10 over 3 tabs gives shares 3, 6 and 10, and so extras
            // of 3, 3 and 4.
            const int extra = spare * (i - first + 1) / (last - first) - spare * (i - first) / (last - first);
            rects[i] = QRect(x, line * rowHeight, widths[i] + extra, rowHeight);
            x += rects[i].width();
        }
    }
    return rects;
}

QRect CMultiRowTabBar::TabRect(int index) const {
    if (index < 0 || index >= count()) {
        return {};
    }
    // Builds the whole layout to answer for a single tab.
    return Layout(width())[static_cast<std::size_t>(index)];
}

int CMultiRowTabBar::TabAt(const QPoint& pos) const {
    const std::vector<QRect> rects = Layout(width());
    const auto hit = std::find_if(rects.begin(), rects.end(), [&](const QRect& r) { return r.contains(pos); });
    return hit == rects.end() ? -1 : static_cast<int>(hit - rects.begin());
}

int CMultiRowTabBar::heightForWidth(int width) const {
    if (count() == 0) {
        return 0;
    }
    // Uses the same capped widths and split as Layout, so the height it reports matches the rows
    // that get painted.
    return static_cast<int>(SplitTabRows(TabWidths(width), width).size()) * LargestTab().height();
}

QSize CMultiRowTabBar::minimumSizeHint() const {
    return {LargestTab().width(), sizeHint().height()};
}

// Until a layout has given the bar its width, one row: rows counted at the width a widget has before
// (a hundred pixels) would make its window as high as a row for every tab.
QSize CMultiRowTabBar::sizeHint() const {
    const int width = std::max(LargestTab().width(), LayoutWidth());
    const bool laidOut = testAttribute(Qt::WA_Resized) || qobject_cast<const QTabWidget*>(parentWidget());
    return {width, laidOut ? heightForWidth(width) : LargestTab().height()};
}

void CMultiRowTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const std::vector<QRect> rects = Layout(width());
    auto draw = [&](int i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        const QRect& r = rects[static_cast<std::size_t>(i)];
        option.rect = r;
        // The base class tracks the pointer over tabs laid out in one row.
        option.state.setFlag(QStyle::State_MouseOver, r.contains(mapFromGlobal(QCursor::pos())) && underMouse());
        // Row edges are found by comparing y with the neighbouring tabs, so a tab that opens or
        // closes its row is drawn as a beginning or end piece.
        const bool first = i == 0 || rects[static_cast<std::size_t>(i - 1)].y() != r.y();
        const bool last = i + 1 == count() || rects[static_cast<std::size_t>(i + 1)].y() != r.y();
        option.position = first && last ? QStyleOptionTab::OnlyOneTab
                          : first       ? QStyleOptionTab::Beginning
                          : last        ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    };
    for (int i = 0; i < count(); ++i) {
        if (i != currentIndex()) {
            draw(i);
        }
    }
    // The selected tab is drawn last, so its frame lies on top of its neighbours.
    if (currentIndex() >= 0) {
        draw(currentIndex());
    }
}

// Only a left press on an enabled tab selects it. The event is accepted either way, and the base
// handler never runs.
void CMultiRowTabBar::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const int index = TabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0 && isTabEnabled(index)) {
        setCurrentIndex(index);
    }
}

void CMultiRowTabBar::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Repaints on every move so that the hover state worked out in paintEvent follows the pointer.
    update();
}

void CMultiRowTabBar::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void CMultiRowTabBar::resizeEvent(QResizeEvent* event) {
    QTabBar::resizeEvent(event);
    // A new width can change the row count; when the height no longer matches, updateGeometry asks
    // the layout for a new height.
    if (height() != heightForWidth(width())) {
        updateGeometry();
    }
    update();
}

void CMultiRowTabBar::tabLayoutChange() {
    // Tabs were added, removed or resized, so the row count and the height may have changed.
    updateGeometry();
    update();
}

CMultiRowTabWidget::CMultiRowTabWidget(QWidget* parent) : QTabWidget(parent) {
    // The bar is set in the constructor, before any tab is added.
    setTabBar(new CMultiRowTabBar(this));
}

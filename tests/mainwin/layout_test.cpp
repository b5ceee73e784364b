// Every window the main window opens, and the windows these open, in both families, with the font in
// use: each lies within the 1024 x 768 screen, also once it has grown, no control's text is cut, no
// two controls overlap (a group box may hold others) and no label sits right on another.
#include "Commands.h"
#include "CommunicationClass.h"
#include "Conversion.h"
#include "DelayClock.h"
#include "DialogBase.h"
#include "DialogUnits.h"
#include "Globals.h"
#include "KelmParamList.h"
#include "MainWindowFixture.h"
#include "MultiRowTabBar.h"
#include "ParamPage.h"
#include "ParamSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Taken off each side of the style's contents rect in LineEditRoom, together with the cursor
// width, to leave the room a value may fill.
constexpr int kLineEditMargin = 2; // each side of a line edit's text
constexpr int kCursorWidth = 1;
// Added once to a cell's text width in CheckHeads before it is compared with the column's section
// size.
constexpr int kItemMargins = 6; // both sides of a list item's text

// CheckWindows asserts that the primary screen's available size equals this, and LayoutProblems
// reports any window frame wider or higher than it.
constexpr QSize kScreen{1024, 768};

// How long Settle keeps events running after a window or tab has changed, before anything is
// measured.
constexpr auto kSettleTime = 600ms;
// How long CheckWindow waits for the next level's window; the deadline starts again after each
// level is checked.
constexpr auto kReadyLimit = 20s;

// ---- what the font gives

QString Shown(QString text) {
    // Drops each ampersand that no other ampersand follows, so a mnemonic marker costs no width;
    // e.g. "&Save && Exit" becomes "Save & Exit".
    text.remove(QRegularExpression("&(?!&)"));
    return text.replace("&&", "&");
}

// Splits at '\n' and keeps the widest line in the control's own font; an empty text gives 0.
int TextWidth(const QWidget* control, const QString& text) {
    const QFontMetrics metrics(control->font());
    int widest = 0;
    for (const QString& line : text.split('\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// The widest line of a word-wrapped label's text: a word longer than the label stays whole.
QString WidestWrappedLine(const QLabel* label) {
    // The text is laid out with the label's font and alignment, and each line is given the label's
    // contents width, so the lines break where the label breaks them.
    QTextLayout layout(label->text(), label->font());
    layout.setTextOption(QTextOption(label->alignment()));
    layout.beginLayout();
    QString widest;
    qreal widestWidth = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        if (line.naturalTextWidth() > widestWidth) {
            widestWidth = line.naturalTextWidth();
            // Keeps the line with the greatest natural width, trimmed of the spaces left at its
            // break; CutText measures it again with TextWidth.
            widest = label->text().mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    layout.endLayout();
    return widest;
}

// Asks the style for the text area the way a line edit lays itself out, then takes off both fixed
// margins, the edit's own text margins and the cursor; what is left is the pixels a value may
// fill.
int LineEditRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // With no frame, the style is asked for the contents rect as if the frame had no width.
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - 2 * kLineEditMargin - margins.left() - margins.right() - kCursorWidth;
}

// initFrom sets the rect to the whole combo box; the style's edit field leaves out the arrow and
// the frame, so its width is what an item's text gets.
int ComboRoom(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .width();
}

// The contents rect is the space inside the button's bevel; a shown icon takes its width from
// that.
int PushButtonRoom(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
    return contents.width() - icon;
}

// ---- the longest value a parameter page's edit may hold

struct RangeOfPage : CParamPage {
    using CParamPage::EditLimits;
};

// Counts the digits after the first '.', so the limits are written with the shown value's
// precision; "12.50" gives 2 and "7" gives 0.
int Decimals(const QString& text) {
    const qsizetype point = text.indexOf('.');
    return point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
}

// Returns the shown text, plus the page's minimum and maximum in the same notation when the edit
// sits directly on a parameter page that has limits for it.
QStringList AllowedValues(const QLineEdit* edit) {
    QStringList values{edit->text()};
    auto* page = dynamic_cast<const CParamPage*>(edit->parentWidget());
    // RangeOfPage exposes the protected EditLimits, so a pointer to that member can be applied to
    // a plain CParamPage; the edit's number is its objectName.
    const auto limits =
        page ? (page->*&RangeOfPage::EditLimits)(edit->objectName().toInt()) : std::optional<ValueLimits>();
    // With no page or no limits, only the text already shown is checked.
    if (!limits) {
        return values;
    }
    // "0x" text gives upper-case hexadecimal, e.g. limits 0 and 255 become "0x0" and "0xFF"; any
    // other text gives fixed-point numbers with the text's decimals.
    for (double limit : {limits->minimum, limits->maximum}) {
        if (edit->text().startsWith("0x")) {
            values << "0x" + QString::number(static_cast<qulonglong>(limit), 16).toUpper();
        } else {
            values << QString::fromStdString(FormatFixed(limit, Decimals(edit->text())));
        }
    }
    return values;
}

// ---- the checks

// Numbered controls (their number is their objectName), as the window shows them.
bool IsControl(const QWidget* widget) {
    bool numbered = false;
    widget->objectName().toInt(&numbered);
    return numbered && widget->isVisible();
}

// Class name, number and size, e.g. "QLabel 1001 120x16"; every problem about a control starts
// with this.
QString Describe(const QWidget* control) {
    return QString("%1 %2 %3x%4")
        .arg(control->metaObject()->className(), control->objectName())
        .arg(control->width())
        .arg(control->height());
}

// The control's type decides which text it shows and how many pixels that text gets; the first
// text wider than its room comes back as a message, and types not handled here give nothing.
std::optional<QString> CutText(const QWidget* control) {
    // An empty text never counts as cut, so a room of 0 reports only texts that are not empty.
    const auto cut = [control](const QString& text, int room) -> std::optional<QString> {
        if (text.isEmpty() || TextWidth(control, text) <= room) {
            return std::nullopt;
        }
        return QString("%1: \"%2\" needs %3 px, has %4")
            .arg(Describe(control), text)
            .arg(TextWidth(control, text))
            .arg(room);
    };
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        // A wrapping label is first checked for height: if its text needs more lines than the
        // label's height holds, that is reported instead of any width.
        if (label->wordWrap() && label->heightForWidth(label->contentsRect().width()) > label->height()) {
            return Describe(control) + ": wrapped text \"" + label->text() + "\" is higher than the label";
        }
        return label->wordWrap() ? cut(WidestWrappedLine(label), label->contentsRect().width())
                                 : cut(label->text(), label->contentsRect().width());
    }
    if (auto* box = qobject_cast<const QCheckBox*>(control);
        box || qobject_cast<const QRadioButton*>(control)) {
        auto* button = static_cast<const QAbstractButton*>(control);
        // The size hint less the text's width leaves what the indicator, spacing and margins take;
        // e.g. hint 90 and text 70 give 20, so at a width of 80 the text has 60.
        const int indicator = button->sizeHint().width() - TextWidth(button, Shown(button->text()));
        return cut(Shown(button->text()), button->width() - indicator);
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
        return cut(Shown(button->text()), PushButtonRoom(button));
    }
    if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        // Only a box without a layout whose minimum hint is wider than the box is reported, and
        // room 0 makes any title that is not empty count as cut.
        if (group->layout() == nullptr && group->minimumSizeHint().width() > group->width()) {
            return cut(Shown(group->title()), 0);
        }
        return std::nullopt;
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
        // The shown value and both limits must each fit; the first that does not is reported.
        for (const QString& value : AllowedValues(edit)) {
            if (auto found = cut(value, LineEditRoom(edit))) {
                return found;
            }
        }
        return std::nullopt;
    }
    // A list kept narrower than its texts shows the chosen one whole elsewhere in its window.
    if (auto* combo = qobject_cast<const QComboBox*>(control);
        combo && combo->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon) {
        // Every item must fit the closed field, not only the current one.
        for (int i = 0; i < combo->count(); ++i) {
            if (auto found = cut(combo->itemText(i), ComboRoom(combo))) {
                return found;
            }
        }
    }
    return std::nullopt;
}

QRect ShownTabRect(const QTabBar* bar, int index) {
    // A CMultiRowTabBar's tab rectangle comes from its TabRect, any other bar's from
    // QTabBar::tabRect.
    if (auto* rows = qobject_cast<const CMultiRowTabBar*>(bar)) {
        return rows->TabRect(index);
    }
    return bar->tabRect(index);
}

QRect InWindow(const QWidget* window, const QWidget* control) {
    // Maps the control's corner into the window, so controls inside nested widgets are compared in
    // the same coordinates.
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

// Tab titles and the column heads of lists.
void CheckHeads(QWidget* window, QStringList* problems) {
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        // The style's horizontal padding of a tab; a title plus this padding must fit the tab's
        // width.
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        if (bar->isVisible() && !window->rect().contains(InWindow(window, bar))) {
            *problems << QString("tab bar runs past the window");
        }
        // A hidden bar fails the loop condition, so none of its tabs are checked.
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i) {
            const QString title = Shown(bar->tabText(i));
            const QRect tab = ShownTabRect(bar, i);
            if (TextWidth(bar, title) + space > tab.width()) {
                *problems << QString("tab \"%1\" is %2 px wide").arg(title).arg(tab.width());
            }
            // A tab that lies partly outside its own bar is cut, even if it is wide enough.
            if (!bar->rect().contains(tab)) {
                *problems << QString("tab \"%1\" is cut by its bar's edge").arg(title);
            }
        }
    }
    for (QTreeWidget* list : window->findChildren<QTreeWidget*>()) {
        QHeaderView* head = list->header();
        // The header margin counts on both sides of a column title.
        const int margin = list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
        for (int column = 0; list->isVisible() && column < list->columnCount(); ++column) {
            const QString title = list->headerItem()->text(column);
            if (TextWidth(head, title) + 2 * margin > head->sectionSize(column)) {
                *problems << QString("column \"%1\" of list %2 is %3 px wide")
                                 .arg(title, list->objectName())
                                 .arg(head->sectionSize(column));
            }
            // Only top-level rows are measured, each cell against its column's current size.
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QString text = list->topLevelItem(row)->text(column);
                if (TextWidth(list, text) + kItemMargins > head->sectionSize(column)) {
                    *problems << QString("\"%1\" in column \"%2\" of list %3 is cut")
                                     .arg(text, title, list->objectName());
                }
            }
        }
    }
}

bool Encloses(const QWidget* outer, const QRect& outerRect, const QRect& inner) {
    // Only a group box may hold other controls; any other rectangle that contains another still
    // overlaps it.
    return qobject_cast<const QGroupBox*>(outer) != nullptr && outerRect.contains(inner);
}

// Two labels, one right below the other without room between: their lines read as one text.
bool LabelsTouch(const QWidget* first, const QRect& a, const QWidget* second, const QRect& b) {
    if (qobject_cast<const QLabel*>(first) == nullptr || qobject_cast<const QLabel*>(second) == nullptr) {
        return false;
    }
    // The horizontal spans share at least one pixel column, so one label stands above the other.
    const bool stacked = a.left() <= b.right() && b.left() <= a.right();
    // QRect::bottom is the last pixel row, so a label with bottom 29 and another with top 30 have
    // no empty row between them.
    return stacked && (a.bottom() + 1 == b.top() || b.bottom() + 1 == a.top());
}

// Collects every problem of the window as it shows now: its frame against the screen, each
// numbered control's text, each pair of controls, and the tab and column heads.
QStringList LayoutProblems(QWidget* window) {
    QStringList problems;
    const QRect frame = window->frameGeometry();
    // A window larger than the screen is not also checked for its position.
    if (frame.width() > kScreen.width() || frame.height() > kScreen.height()) {
        problems
            << QString("the window is %1 x %2, more than the screen").arg(frame.width()).arg(frame.height());
    } else if (const QRect screen = window->screen()->availableGeometry(); !screen.contains(frame)) {
        // The frame must lie within the screen's available geometry, which leaves out what the
        // desktop itself takes.
        problems << QString("the window at %1, %2 runs off the screen").arg(frame.x()).arg(frame.y());
    }
    std::vector<QWidget*> controls;
    // findChildren looks at every descendant, so controls on nested pages and in group boxes are
    // included.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (IsControl(widget)) {
            controls.push_back(widget);
        }
    }
    // Each pair is compared once, since j starts after i; the cut-text check runs once per
    // control.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (auto cut = CutText(controls[i])) {
            problems << *cut;
        }
        const QRect a = InWindow(window, controls[i]);
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const QRect b = InWindow(window, controls[j]);
            // Overlaps between a widget and its own descendant, or between a group box and a
            // control it wholly contains, are allowed.
            if (a.intersects(b) && !controls[i]->isAncestorOf(controls[j]) &&
                !controls[j]->isAncestorOf(controls[i]) && !Encloses(controls[i], a, b) &&
                !Encloses(controls[j], b, a)) {
                // LabelsTouch is tried only for a pair that is not reported as overlapping.
                problems << Describe(controls[i]) + " overlaps " + Describe(controls[j]);
            } else if (LabelsTouch(controls[i], a, controls[j], b)) {
                problems << Describe(controls[i]) + " touches " + Describe(controls[j]);
            }
        }
    }
    // A window with no visible numbered control fails, so an empty or unloaded window cannot pass.
    if (controls.empty()) {
        problems << "no control shows";
    }
    // Heads are checked after the controls, so their problems come last in the list.
    CheckHeads(window, &problems);
    return problems;
}

// ---- the windows

using Ready = std::function<bool(QDialog&)>;
using Step = std::function<void(QDialog&)>;

// A window of a case: the command opens the first, each the next.
struct Level {
    // Compared with the class name from the dialog's metaObject to know that this level's window
    // has opened.
    const char* dialogClass;
    Ready ready = {};     // the window shows what it fetched; none: it has settled
    Step secondView = {}; // shows the window's other view, checked as well
    Step next = {};       // opens the next level's window from this one
    bool checked = true;  // false: only passed through (its own case checks it)
};

struct WindowCase {
    const char* name;
    // Passed to the main window's OnCommand to open the first level.
    UINT command;
    std::vector<Level> levels;
    bool linked = true;     // opens while the controller is connected, else while it is not
    bool realTimes = false; // a window that ends itself keeps the program's own times
};

// Any other visible top-level window of the class CProgressDlg counts, so a readiness test stays
// false while a fetch shows its progress.
bool ProgressShown(QDialog& dialog) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &dialog && widget->isVisible() &&
            QString(widget->metaObject()->className()) == "CProgressDlg") {
            return true;
        }
    }
    return false;
}

bool HasTabs(QDialog& dialog) {
    auto* bar = dialog.findChild<QTabBar*>();
    // One tab alone is not enough: the sheet must have built more than one page and no progress
    // window may be showing.
    return bar != nullptr && bar->count() > 1 && !ProgressShown(dialog);
}

bool ListFilled(QDialog& dialog) {
    auto* list = dialog.findChild<QTreeWidget*>();
    return list != nullptr && list->topLevelItemCount() > 0 && !ProgressShown(dialog);
}

bool ProgressMoves(QDialog& dialog) {
    auto* bar = dialog.findChild<QProgressBar*>();
    // True once the bar has moved above its minimum, i.e. the work has started to report.
    return bar != nullptr && bar->value() > bar->minimum();
}

// The sheet reads the error memory again and grows once it shows the entries.
void ShowDetailView(QDialog& dialog) {
    // The button is found by its number; without it the assertion ends this step only.
    auto* detail = dialog.findChild<QPushButton*>("1928");
    ASSERT_NE(detail, nullptr) << "no detail button";
    detail->click();
    // The sheet builds its tabs again after the click, so readiness is waited for a second time.
    EXPECT_TRUE(ProcessEventsUntil([&dialog] { return HasTabs(dialog); })) << "the detail view shows no data";
}

// Builds a step that clicks the dialog's push button with that number; a missing button fails the
// test and leaves the window open for the closing phase.
Step Click(int id) {
    return [id](QDialog& dialog) {
        auto* button = dialog.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << "no button " << id;
        button->click();
    };
}

// Double-clicks the KELM list's row whose parameter scores highest; rows scoring below 0 are left out.
using RowScore = std::function<int(const QTreeWidgetItem& row, int key)>;
// Each row's key comes from its first column through KelmKeyOfName; key 0 scores -1, and since
// bestScore starts at -1 only a score of 0 or more is chosen, the first row winning a tie.
Step EditRow(RowScore score) {
    return [score](QDialog& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem* best = nullptr;
        int bestScore = -1;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            const int key = KelmKeyOfName(item->text(0).toStdString(), g_KelmVersion);
            if (const int value = key == 0 ? -1 : score(*item, key); value > bestScore) {
                best = item;
                bestScore = value;
            }
        }
        ASSERT_NE(best, nullptr) << "no row to edit";
        // Scrolling first puts the row inside the viewport, so the double-click at the centre of
        // its visual rect lands on it.
        list->scrollToItem(best);
        list->setCurrentItem(best);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(best).center());
    };
}

// Only rows edited as a plain value score, with the length of their text in that column; all other
// rows score -1.
RowScore NumberWithLongest(int column) {
    return [column](const QTreeWidgetItem& row, int key) {
        return KelmEditKindOf(key) == KelmEditKind::Value ? static_cast<int>(row.text(column).size()) : -1;
    };
}

// Scores 1 only for the wanted key, so EditRow picks the first row with that key.
RowScore KeyIs(int wanted) {
    return [wanted](const QTreeWidgetItem&, int key) { return key == wanted ? 1 : -1; };
}

// The level, going on to the next window by `next`.
Level Then(Level level, Step next) {
    level.next = std::move(next);
    return level;
}

// Passes ProcessEventsUntil a condition that becomes true only once kSettleTime has gone by, so
// pending layouts and timers run before anything is measured.
void Settle() {
    const auto end = std::chrono::steady_clock::now() + kSettleTime;
    ProcessEventsUntil([end] { return std::chrono::steady_clock::now() > end; });
}

// Each tab of the window in turn (the window alone when it has none), named by its title.
QStringList ProblemsOfEveryTab(QDialog& dialog) {
    QStringList problems;
    auto* bar = dialog.findChild<QTabBar*>();
    // Without a tab bar the window is checked once, as it stands.
    const int tabs = bar ? bar->count() : 1;
    for (int tab = 0; tab < tabs; ++tab) {
        if (bar) {
            bar->setCurrentIndex(tab);
            Settle();
            // A page may refuse the switch and keep the focus; the tab is then reported with the
            // focused widget instead of being measured.
            if (bar->currentIndex() != tab) {
                const QWidget* focus = QApplication::focusWidget();
                problems << "tab " + bar->tabText(tab) + " does not show; focus on " +
                                (focus ? Describe(focus) : QString("nothing"));
                continue;
            }
        }
        for (const QString& problem : LayoutProblems(&dialog)) {
            // Each problem names the tab it was seen on.
            problems << (bar ? bar->tabText(tab) + ": " : QString()) + problem;
        }
    }
    return problems;
}

QStringList CheckLevel(QDialog& dialog, const Level& level) {
    // Without a readiness test, a level counts as ready at once and only Settle waits.
    const Ready ready = level.ready ? level.ready : [](QDialog&) { return true; };
    EXPECT_TRUE(ProcessEventsUntil([&] { return ready(dialog); })) << level.dialogClass << " shows no data";
    Settle();
    QStringList problems;
    // An unchecked level still has its second view checked, if it has one.
    if (level.checked) {
        problems = ProblemsOfEveryTab(dialog);
    }
    if (level.secondView) {
        level.secondView(dialog);
        Settle();
        problems << ProblemsOfEveryTab(dialog);
    }
    for (QString& problem : problems) {
        // Each problem starts with the window's class, so problems from several levels can be told
        // apart.
        problem.prepend(QString(level.dialogClass) + ": ");
    }
    return problems;
}

class LayoutTest : public MainWindowTest {
  protected:
    // Opens each case's windows, from the command on, and checks each once it shows what it fetched.
    void CheckWindows(sim::Family family, const std::vector<WindowCase>& cases) {
        // The controller and the family global are set before the main window runs, so every
        // window opens for that family.
        StartController(family);
        g_DeviceFamily = family == sim::Family::Kelm ? kFamilyKelm : kFamilyMor;
        // Every size limit below assumes a 1024 x 768 screen; with any other screen the test stops
        // here.
        ASSERT_EQ(QApplication::primaryScreen()->availableGeometry().size(), kScreen);
        RunMainWindow([&](CDiagnosisDlg& window) {
            EXPECT_TRUE(window.width() <= kScreen.width() && window.height() <= kScreen.height())
                << window.width() << " x " << window.height();
            for (const WindowCase& c : cases) {
                SCOPED_TRACE(c.name);
                // The connection is made only when a case needs it and then stays for the cases
                // after it.
                if (c.linked && !g_pComm->IsConnected()) {
                    // A scale of 1.0 keeps the program's own times while connecting.
                    ScopedDelayScale linkTimes(1.0);
                    window.OnCommand(ID_TOOL_CONNECT);
                    ASSERT_TRUE(g_pComm->IsConnected()) << ::testing::PrintToString(Messages());
                    // The window reads the controller's version first.
                    ASSERT_TRUE(ProcessEventsUntil([this] { return !Messages().empty(); }));
                }
                // The scope lasts until this case's CheckWindow has returned, so the whole case
                // runs at the program's own times.
                std::optional<ScopedDelayScale> times;
                if (c.realTimes) {
                    times.emplace(1.0);
                }
                CheckWindow(window, c);
            }
        });
    }

  private:
    // The levels show one after the other; once the last is checked, every window still open is
    // closed, the innermost first.
    void CheckWindow(CDiagnosisDlg& window, const WindowCase& c) {
        // The timer handler below drives each case: it finds each level's window, checks it,
        // starts the next step, and at the end rejects every dialog that is still open.
        std::size_t shown = 0;
        std::vector<QPointer<QDialog>> opened;
        std::vector<QPointer<QDialog>> closing;
        QStringList problems;
        auto deadline = std::chrono::steady_clock::now() + kReadyLimit;
        // A QPointer becomes null once its dialog is deleted, so a deleted dialog is no longer
        // found in the list.
        const auto known = [](const std::vector<QPointer<QDialog>>& dialogs, QDialog* dialog) {
            return std::find(dialogs.begin(), dialogs.end(), dialog) != dialogs.end();
        };
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Only the top modal dialog is handled; the main window and times with no modal window
            // are left alone.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == &window) {
                return;
            }
            // A level that does not appear in time fails, and the handler moves on to closing what
            // is open.
            if (shown < c.levels.size() && std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << c.levels[shown].dialogClass << " did not open";
                shown = c.levels.size();
            }
            if (shown == c.levels.size()) {
                if (!known(closing, dialog)) {
                    closing.push_back(dialog);
                    // Each dialog is rejected once; the next poll then finds the window under it,
                    // so the windows close from the innermost out.
                    dialog->reject();
                }
                return;
            }
            const Level& level = c.levels[shown];
            // A window of another class, or one already checked, is skipped until the expected one
            // is on top.
            if (std::string(dialog->metaObject()->className()) != level.dialogClass ||
                known(opened, dialog)) {
                return;
            }
            opened.push_back(dialog);
            ++shown;
            // The check runs inside the handler and keeps events going, so the timer's next polls
            // can run during it.
            problems << CheckLevel(*dialog, level);
            // The time for the next level runs from now, not from the command.
            deadline = std::chrono::steady_clock::now() + kReadyLimit;
            if (level.next) {
                // Outside this handler: the next window may run its own loop.
                QTimer::singleShot(0, dialog, [dialog, next = level.next] { next(*dialog); });
            } else {
                // With no next step, this was the last level, so every window left open is closed
                // from here on.
                shown = c.levels.size();
            }
        });
        // Polls every 10 ms, also while OnCommand or a dialog runs its own loop.
        poll.start(10);
        // OnCommand may not return until its window has closed, so the timer already polling does
        // all the checking.
        window.OnCommand(c.command);
        // Some windows open once the controller has answered, after the command.
        EXPECT_TRUE(ProcessEventsUntil([&] { return shown == c.levels.size(); }))
            << c.levels[shown].dialogClass << " did not open\n"
            << ::testing::PrintToString(Messages());
        // The case ends only when the main window is the active modal widget again, i.e. once
        // every window it opened is gone.
        EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::activeModalWidget() == &window; }));
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString() << "\n"
                                        << ::testing::PrintToString(Messages());
    }
};

TEST(DialogUnits, FollowTheFontAndKeepNeighboursApart) {
    QFont font = QApplication::font();
    font.setPixelSize(20);
    QWidget dialog;
    dialog.setFont(font);
    const QFontMetrics metrics(font);
    // Adding all 52 letters and dividing by 26 gives twice the average width; adding 1 and halving
    // rounds it, e.g. 520 px gives 20, and (20 + 1) / 2 gives 10.
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QSize base = DialogBaseUnits(font);
    EXPECT_EQ(base, QSize((letters / 26 + 1) / 2, metrics.height()));
    // 4 horizontal and 8 vertical dialog units make one base unit in each direction.
    EXPECT_EQ(DialogUnitsToPixels(&dialog, QSize(4, 8)), base);
    EXPECT_GT(DialogBaseUnits(font).width(), DialogBaseUnits(QFont(font.family(), 6)).width());
    // Boxes that meet in dialog units meet in pixels, whatever the rounding.
    for (int y = 0; y < 40; ++y) {
        // Two boxes 10 units high at y and y + 10 must convert to pixel rows that meet with no gap
        // and no overlap, for each of 40 positions.
        const QRect upper = DialogUnitsToPixels(&dialog, QRect(0, y, 10, 10));
        const QRect lower = DialogUnitsToPixels(&dialog, QRect(0, y + 10, 10, 10));
        EXPECT_EQ(upper.bottom() + 1, lower.top()) << y;
    }
}

TEST(DialogUnits, AClosedComboBoxHasItsOneLineHeight) {
    QWidget dialog;
    auto* combo = new QComboBox(&dialog);
    combo->addItems({"async.", "sync."});
    // The 80 units of height asked for are the height of the open list; the closed box keeps its
    // own hint's height.
    PlaceControl(combo, QRect(10, 20, 60, 80));
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    EXPECT_EQ(combo->geometry().topLeft(), DialogUnitsToPixels(&dialog, QRect(10, 20, 60, 80)).topLeft());
    auto* edit = new QLineEdit(&dialog);
    PlaceControl(edit, QRect(10, 20, 60, 80));
    // A line edit takes the whole converted rectangle, height included.
    EXPECT_EQ(edit->geometry(), DialogUnitsToPixels(&dialog, QRect(10, 20, 60, 80)));
}

TEST_F(LayoutTest, MorWindowsShowEveryTextWithoutOverlaps) {
    // In these cases the fourth value is the link flag, and "about" also keeps the program's own
    // times.
    CheckWindows(sim::Family::Mor,
                 {
                     {"serial interface", ID_SERIAL_INTERFACE, {{"CSelectPortDlg"}}, false},
                     {"address", ID_ADDRESS, {{"CAddressDlg"}}, false},
                     {"language", ID_CHOOSE_LANGUAGE, {{"CSelectLanguageDlg"}}, false},
                     {"parameter sheet", ID_CHANGE_PARAMETERS, {{"CParamSheet", HasTabs}}},
                     {"current values", ID_CURRENT_VALUES, {{"CCurrentValuesMorDlg"}}},
                     {"set outputs", ID_SET_OUTPUTS, {{"CSetOutputsMorDlg"}}},
                     {"angle initialisation", ID_INIT_ANGLES, {{"CAngleInitMorDlg"}}},
                     {"error memory", ID_ERROR_MEMORY, {{"CESPSheet", HasTabs, ShowDetailView}}},
                     {"misuse", ID_MISUSE, {{"CMisuseSheet", HasTabs}}},
                     {"save language", ID_SAVE_LANGUAGE, {{"CSaveLanguageDlg"}}, false},
                     {"modify language", ID_EDIT_STRINGS, {{"CModifyLanguageDlg"}}, false},
                     {"about", ID_ABOUT, {{"CAboutDlg"}}, false, true},
                 });
}

TEST_F(LayoutTest, KelmWindowsShowEveryTextWithoutOverlaps) {
    CheckWindows(sim::Family::Kelm,
                 {
                     {"serial interface", ID_SERIAL_INTERFACE, {{"CSelectPortDlg"}}, false},
                     {"language", ID_CHOOSE_LANGUAGE, {{"CSelectLanguageDlg"}}, false},
                     {"parameter list", ID_CHANGE_PARAMETERS, {{"CKelmParameterDlg", ListFilled}}},
                     {"current values", ID_CURRENT_VALUES, {{"CCurrentValuesKelmDlg"}}},
                     {"set outputs", ID_SET_OUTPUTS, {{"CSetOutputsKelmDlg"}}},
                     {"angle initialisation", ID_INIT_ANGLES, {{"CAngleInitKelmDlg"}}},
                     {"error memory", ID_ERROR_MEMORY, {{"CESPSheet", HasTabs}}},
                     {"save language", ID_SAVE_LANGUAGE, {{"CSaveLanguageDlg"}}, false},
                     {"modify language", ID_EDIT_STRINGS, {{"CModifyLanguageDlg"}}, false},
                     {"about", ID_ABOUT, {{"CAboutDlg"}}, false, true},
                 });
}

// The windows of the start: the family question, and in the language generation the mode choice and
// the language choice showing a language file with a long comment.
class StartLayoutTest : public LayoutTest {
  protected:
    // Each named start window is accepted so the start goes on, and is checked like a single level
    // when it shows; its problems collect in m_problems.
    void ExpectFits(const std::vector<std::string>& dialogClasses) {
        for (const std::string& name : dialogClasses) {
            AnswerDialog(name, QDialog::Accepted);
            InspectDialog(name, [this](QDialog& dialog) {
                m_problems << CheckLevel(dialog, {dialog.metaObject()->className()});
            });
        }
    }

    // Problems from every start window, checked after the program has run.
    QStringList m_problems;
};

TEST_F(StartLayoutTest, FamilyQuestion) {
    StartController(sim::Family::Mor);
    // The configuration written next makes the start ask for the family.
    g_HardwareChoice = kHardwareAskFamily;
    WriteConfiguration();
    ResetGlobals();
    ExpectFits({"CHardwareSelectDlg"});
    RunProgram({}, [](CDiagnosisDlg&) {});
    // The family question has to be the first window of the start.
    EXPECT_EQ(DialogsSeen().front(), "CHardwareSelectDlg");
    EXPECT_TRUE(m_problems.isEmpty()) << m_problems.join("\n").toStdString();
}

TEST_F(StartLayoutTest, LanguageGenerationWithALongComment) {
    StartController(sim::Family::Mor);
    std::filesystem::create_directory(m_folder / "languages");
    QStringList words;
    // 21 times "translation" (11 letters), joined by 20 spaces, gives 231 + 20 = 251 characters.
    for (int i = 0; i < 21; ++i) {
        words << "translation";
    }
    const std::string comment = words.join(' ').toStdString(); // 251 characters, near the most kept
    // Written in binary mode so that each '\n' stays a single byte.
    std::ofstream(m_folder / "languages" / "49_mor.lan", std::ios::binary)
        << "[FILEINFO]\nLanguage=Deutsch\nVersion=1.0\nCreator=Service\nDate of last modification=24-01-01\n"
        << "Comment=" << comment << "\n\n\n";
    ExpectFits({"CSelectModeDlg", "CSelectLanguageDlg"});
    RunProgram({"/LC"}, [](CDiagnosisDlg&) {});
    // The mode choice comes before the language choice, and the main window follows both.
    EXPECT_EQ(DialogsSeen(),
              (std::vector<std::string>{"CSelectModeDlg", "CSelectLanguageDlg", "CDiagnosisDlg"}));
    EXPECT_TRUE(m_problems.isEmpty()) << m_problems.join("\n").toStdString();
}

// The windows that open from other windows.
TEST_F(LayoutTest, MorInnerWindowsShowEveryTextWithoutOverlaps) {
    // The read-back's save dialog is given this file name ahead of time.
    const std::filesystem::path copies = m_folder / "flash-copies";
    std::filesystem::create_directory(copies);
    m_ui.QueueSaveFileName((copies / "MOR2X_V3.12_backup.hex").string());
    // The sheet is only passed through here, since its own case checks it; its readiness test
    // still holds back the click until its tabs are built.
    const Level sheet{"CParamSheet", HasTabs, {}, {}, false};
    CheckWindows(
        sim::Family::Mor,
        {
            {"reading progress", ID_CHANGE_PARAMETERS, {{"CProgressDlg"}}},
            {"print header and target",
             ID_CHANGE_PARAMETERS,
             {Then(sheet, Click(kIdPrint)), {"CCommentDlg", {}, {}, Click(kButtonOk)}, {"CPrintToDlg"}}},
            {"transfer settings",
             ID_CHANGE_PARAMETERS,
             {Then(sheet, Click(kIdTransferSettings)), {"CTransferSettingsDlg"}}},
            {"flash read-back", ID_READ_FLASH, {{"CFlashDlg", ProgressMoves}}},
        });
}

TEST_F(LayoutTest, KelmInnerWindowsShowEveryTextWithoutOverlaps) {
    // The list is only passed through; its rows must be filled before EditRow looks for one.
    const Level list{"CKelmParameterDlg", ListFilled, {}, {}, false};
    constexpr int kNameColumn = 0;
    constexpr int kRangeColumn = 3;
    // Each key picks the row whose double-click the case expects to open the window named in that
    // case.
    constexpr int kBitsKey = 42;
    constexpr int kTwoListsKey = 20;
    constexpr int kLongestListKey = 43;
    CheckWindows(
        sim::Family::Kelm,
        {
            {"number with the longest name",
             ID_CHANGE_PARAMETERS,
             {Then(list, EditRow(NumberWithLongest(kNameColumn))), {"CChangeParamDlg"}}},
            {"number with the longest range",
             ID_CHANGE_PARAMETERS,
             {Then(list, EditRow(NumberWithLongest(kRangeColumn))), {"CChangeParamDlg"}}},
            {"bits", ID_CHANGE_PARAMETERS, {Then(list, EditRow(KeyIs(kBitsKey))), {"CChangeParamBitsDlg"}}},
            {"choice of two lists",
             ID_CHANGE_PARAMETERS,
             {Then(list, EditRow(KeyIs(kTwoListsKey))), {"CChangeParamChoiceDlg"}}},
            {"choice of the longest list",
             ID_CHANGE_PARAMETERS,
             {Then(list, EditRow(KeyIs(kLongestListKey))), {"CChangeParamChoiceDlg"}}},
            {"print header and target",
             ID_CHANGE_PARAMETERS,
             {Then(list, Click(kIdPrint)), {"CCommentDlg", {}, {}, Click(kButtonOk)}, {"CPrintToDlg"}}},
            {"transfer settings",
             ID_CHANGE_PARAMETERS,
             {Then(list, Click(kIdTransferSettings)), {"CTransferSettingsDlg"}}},
        });
}

} // namespace

#pragma once
// A tab bar that shows every tab whole: tabs that do not fit one row wrap into further rows,
// and the row holding the selected tab sits nearest the page.
#include <QTabBar>
#include <QTabWidget>

#include <vector>

// Splits tabs of the given widths, in order, into rows no wider than `width`; a row holds at
// least one tab. Returns the index of each row's first tab.
std::vector<int> SplitTabRows(const std::vector<int>& widths, int width);

class CMultiRowTabBar : public QTabBar {
    Q_OBJECT
  public:
    explicit CMultiRowTabBar(QWidget* parent = nullptr);

    // Where the tab is shown; empty for no such tab.
    QRect TabRect(int index) const;
    int TabAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tabLayoutChange() override;

  private:
    std::vector<int> TabWidths(int width) const;
    std::vector<QRect> Layout(int width) const;
    QSize LargestTab() const;
    int LayoutWidth() const;
};

// A tab widget whose tabs wrap into rows.
class CMultiRowTabWidget : public QTabWidget {
    Q_OBJECT
  public:
    explicit CMultiRowTabWidget(QWidget* parent = nullptr);
};

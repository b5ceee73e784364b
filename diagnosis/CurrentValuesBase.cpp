/*
 * Builds the shared error group and runs the endings common to both current-values windows. A
 * click strictly inside the group while an error is active, or a lost link, stops both timers,
 * cancels any transfer, tells the parent window and closes the dialog. The blink timer drives
 * OnBlink, which toggles the indicator only while m_errorActive is set.
 */
#include "CurrentValuesBase.h"

#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace {

constexpr int kGroupError = 1073;
constexpr int kErrorBitmap = 1925;
constexpr int kErrorText = 1926;
constexpr int kBitmapSize = 32;
constexpr UINT kTextNoResponse = 10027;
constexpr UINT kTextReceiveFailed = 10042;

} // namespace

QGroupBox* CCurrentValuesBase::NewErrorGroup() {
    auto* error = NewControl<QGroupBox>(this, kGroupError);
    auto* row = new QHBoxLayout(error);
    auto* bitmap = NewControl<QLabel>(error, kErrorBitmap);
    bitmap->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kBitmapSize));
    row->addWidget(bitmap);
    row->addWidget(NewControl<QLabel>(error, kErrorText), 1);
    return error;
}

void CCurrentValuesBase::mousePressEvent(QMouseEvent* event) {
    if (!g_LanguageEditMode && event->button() == Qt::LeftButton) {
        OnLButtonDown(event->position().toPoint());
    }
    CLinkDialog::mousePressEvent(event);
}

void CCurrentValuesBase::OnLButtonDown(QPoint point) {
    const QRect group = Ctl<QGroupBox>(kGroupError)->geometry();
    // Shrinking the rectangle by one pixel on each side leaves clicks on the group's frame
    // ignored; the point and the geometry share the dialog's coordinates because the group is
    // created as the dialog's child.
    if (Ended() || !m_errorActive || !group.adjusted(1, 1, -1, -1).contains(point)) {
        return;
    }
    // Timers stop first so that no poll or blink tick runs during the teardown; OnEnding then lets
    // the KELM window stop its offline reader before the parent is asked to open the error memory.
    StopTimers();
    CancelLinkTransfer();
    OnEnding();
    PostToParent(WM_OPEN_ERROR_MEMORY);
    EndDialog(Accepted);
}

void CCurrentValuesBase::OnBlink() {
    if (!m_errorActive) {
        HideIndicator();
        return;
    }
    ShowControls({kErrorBitmap, kErrorText}, !m_indicatorVisible);
    m_indicatorVisible = !m_indicatorVisible;
}

void CCurrentValuesBase::HideIndicator() {
    ShowControls({kErrorBitmap, kErrorText}, false);
}

void CCurrentValuesBase::ClearShownValues(const std::vector<ValueRow>& rows, const std::vector<int>& states) {
    for (const ValueRow& row : rows) {
        for (const int id : {row.value, row.value2}) {
            // A zero id marks a row without a second value.
            if (id != 0) {
                Ctl<QLabel>(id)->clear();
            }
        }
    }
    for (const int id : states) {
        Ctl<QAbstractButton>(id)->setChecked(false);
    }
    m_errorActive = false;
    HideIndicator();
}

void CCurrentValuesBase::OnLinkMessage(UINT msg) {
    if (msg == WM_LINK_TERMINATED) {
        OnLinkFailure(kTextNoResponse);
    } else if (msg == WM_LINK_ERROR) {
        OnLinkFailure(kTextReceiveFailed);
    }
}

void CCurrentValuesBase::OnLinkFailure(UINT textId) {
    StopTimers();
    // The text is shown before the transfer is cancelled and the parent told, so the user sees why
    // the window closes.
    ShowTextMessage(textId);
    CancelLinkTransfer();
    PostToParent(WM_LINK_TERMINATED);
    EndDialog(Accepted);
}

void CCurrentValuesBase::StopTimers() {
    m_pollTimer.stop();
    m_blinkTimer.stop();
}

/*
 * Builds the About box's widgets once in the constructor, refills them each time exec runs, and
 * lets a single-shot timer close the box. The constructor lays out a logo label, a group of three
 * centred text labels and a default OK button that accepts. exec calls OnInitDialog before the
 * modal run, so the caption, logo, product line and driver-kit text follow the globals as they are
 * at that showing. The timer started there ends the dialog in OnTimer if OK has not already done
 * so.
 */
#include "AboutDlg.h"

#include "Commands.h"
#include "DelayClock.h"
#include "DialogUnits.h"
#include "Globals.h"
#include "Pictures.h"
#include "StringTable.h"
#include "TextServer.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto kSplashTime = 5000ms;
// Converted to pixels against this dialog by DialogUnitsToPixels, so the minimum size follows the
// dialog's font rather than fixed pixels.
constexpr QSize kTemplateSize{247, 165}; // dialog units
constexpr UINT kTextKelmProductLine = 13040;
constexpr const char* kProductLine = "Diagnosis software for KELM and  MOR ";
constexpr const char* kVersionLine = "Version: 3.0";

// The control id becomes the object name as a decimal string, so an id of 1001 gives the name
// "1001", the same naming the other controls here use.
QLabel* NewCentredText(QWidget* parent, unsigned id, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg() {
    setObjectName(QString::number(IDD_ABOUTBOX));
    setMinimumSize(DialogUnitsToPixels(this, kTemplateSize));

    m_logo = new QLabel(this);
    m_logo->setObjectName(QString::number(IDC_ABOUT_LOGO));
    m_logo->setAlignment(Qt::AlignCenter);

    auto* group = new QGroupBox(this);
    m_product = NewCentredText(group, IDC_ABOUT_PRODUCT, kProductLine);
    auto* version = NewCentredText(group, IDC_ABOUT_VERSION, kVersionLine);
    m_driverVersion = NewCentredText(group, IDC_ABOUT_DRIVER_VERSION, {});
    auto* texts = new QVBoxLayout(group);
    texts->addWidget(m_product);
    texts->addWidget(version);
    texts->addWidget(m_driverVersion);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_logo);
    layout->addWidget(group);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    // The timer is single-shot and is restarted by StartTimer on every exec, so each showing gets
    // its own full delay.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CAboutDlg::OnTimer);
}

int CAboutDlg::exec() {
    // OnInitDialog runs before QDialog::exec on every call, so texts, logo and timer are set for
    // each showing, not only the first.
    OnInitDialog();
    return QDialog::exec();
}

void CAboutDlg::OnInitDialog() {
    setWindowTitle(QString::fromUtf8(BuiltInText(kTextAboutCaption)));
    // Only the two flagged Windows versions get the newer logo; any other detected version gets
    // the classic picture.
    m_logo->setPixmap(LoadPicture(g_IsWin2000 || g_IsWinXP ? IDB_LOGO_ABOUT : IDB_LOGO_ABOUT_CLASSIC));
    StartTimer(m_timer, kSplashTime);
    // Only kFamilyKelm replaces the product line with a text-server text; otherwise the built-in
    // line set in the constructor stays.
    if (g_DeviceFamily == kFamilyKelm)
        m_product->setText(QString::fromStdString(g_pTextServer->LoadText(kTextKelmProductLine)));
    m_driverVersion->setText(QString::fromStdString(g_DriverVersionText));
}

void CAboutDlg::OnTimer() {
    // done(Accepted) gives exec the same result as the OK button, so a caller cannot tell the
    // timeout from a click.
    m_timer.stop();
    done(Accepted);
}

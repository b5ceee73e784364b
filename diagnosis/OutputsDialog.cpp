#include "OutputsDialog.h"

#include "DelayClock.h"
#include "Globals.h"
#include "Messages.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr std::chrono::milliseconds kBusyRepost{200};

} // namespace

COutputsDialog::~COutputsDialog() {
    if (!g_LanguageEditMode) {
        CancelLinkTransfer();
    }
}

void COutputsDialog::SetOutputBoxes(const std::vector<ControlText>& boxes) {
    for (const ControlText& box : boxes) {
        auto* checkBox = Ctl<QCheckBox>(box.id);
        const std::size_t index = m_boxes.size();
        m_boxes.push_back(checkBox);
        connect(checkBox, &QCheckBox::clicked, this, [this, index] { OnBoxClicked(index); });
    }
}

// In language-generation mode the click edits the box's text instead.
void COutputsDialog::OnBoxClicked(std::size_t index) {
    if (g_LanguageEditMode) {
        return;
    }
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (i != index) {
            m_boxes[i]->setChecked(false);
        }
    }
    OnOutputClicked();
    PostToSelf(WM_OUTPUT_SEND);
}

std::optional<BYTE> COutputsDialog::CheckedOutput() const {
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i]->isChecked()) {
            return static_cast<BYTE>(i + 1);
        }
    }
    return std::nullopt;
}

void COutputsDialog::CheckOutput(BYTE output, bool checked) {
    if (output >= 1 && output <= m_boxes.size()) {
        m_boxes[output - 1U]->setChecked(checked);
    }
}

CUpDownControl* COutputsDialog::NewLevel(QWidget* parent, int id, int editId, int lower, int upper,
                                         int preset) {
    auto* level = new CUpDownControl(parent, id, editId);
    level->SetRange(lower, upper);
    level->SetPos(preset);
    m_levels.push_back(level);
    connect(level->Buddy(), &QLineEdit::textChanged, this, [this] {
        if (m_ready && !g_LanguageEditMode) {
            PostToSelf(WM_OUTPUT_SEND);
        }
    });
    return level;
}

bool COutputsDialog::RepostWhileBusy(UINT msg) {
    if (LinkIdle()) {
        return false;
    }
    SingleShot(this, kBusyRepost, [this, msg] { PostToSelf(msg); });
    return true;
}

// Enter in a level field moves its control into range and sends; elsewhere it closes as OK does.
void COutputsDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    for (CUpDownControl* level : m_levels) {
        if (enter && level->Buddy()->hasFocus()) {
            level->SetPos(level->GetPos());
            PostToSelf(WM_OUTPUT_SEND);
            return;
        }
    }
    CLinkDialog::keyPressEvent(event);
}

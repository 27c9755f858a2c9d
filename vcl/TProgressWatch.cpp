#include "TProgressWatch.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

namespace {

// Notes that the watched window was asked to close, and lets it close; the window may still
// refuse, asking the user first.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(bool* closed) : closed_(closed) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            *closed_ = true;
        return false;
    }

private:
    bool* closed_;
};

} // namespace

TProgressWatch::TProgressWatch(QWidget* owner, const std::string& caption, const std::string& label,
                               const std::string& cancelText)
    : owner_(owner), caption_(caption), label_(label), cancelText_(cancelText) {
    clock_.start();
}

TProgressWatch::~TProgressWatch() {
    dialog_.reset();
    ReleaseInput();
}

bool TProgressWatch::Report(double shareDone) {
    shareDone = std::clamp(shareDone, 0.0, 1.0);
    if (dialog_ == nullptr) {
        if (!LongWork(shareDone))
            return true;
        ShowDialog();
    }
    dialog_->setValue(static_cast<int>(shareDone * Steps));
    return KeepGoing();
}

bool TProgressWatch::ReportUnmeasured(const std::string& label) {
    if (dialog_ == nullptr) {
        if (clock_.elapsed() < longWorkMilliseconds)
            return true;
        label_ = label;
        ShowDialog();
        dialog_->setRange(0, 0);
    }
    if (label != label_) {
        label_ = label;
        dialog_->setLabelText(QString::fromStdString(label_));
    }
    return KeepGoing();
}

// The total is estimated from the pace so far, once there is a pace to go by.
bool TProgressWatch::LongWork(double shareDone) const {
    const qint64 elapsed = clock_.elapsed();
    const bool paceKnown = elapsed >= longWorkMilliseconds / 4 || shareDone > 0.01;
    const double expected = shareDone > 0 ? elapsed / shareDone : 1e300;
    return elapsed >= longWorkMilliseconds || (paceKnown && expected > longWorkMilliseconds);
}

bool TProgressWatch::KeepGoing() {
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled() && !OwnerClosed();
}

// Asked to close and gone: a window that asked the user and was told to stay is not closed,
// and the work goes on.
bool TProgressWatch::OwnerClosed() const {
    return ownerClosed_ && (owner_ == nullptr || !owner_->isVisible());
}

// The dialog blocks no window: a modal one would make Qt drop the window manager's request
// to close the window, and the run would go on with nobody to see it.
void TProgressWatch::ShowDialog() {
    dialog_ = std::make_unique<QProgressDialog>(
        QString::fromStdString(label_), QString::fromStdString(cancelText_), 0, Steps, owner_);
    dialog_->setWindowTitle(QString::fromStdString(caption_));
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    HoldInput();
    dialog_->show();
    dialog_->activateWindow();
}

// The window's controls take no input while the work goes on; the focus comes back to
// where it was.
void TProgressWatch::HoldInput() {
    if (owner_ == nullptr)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && owner_->isAncestorOf(focus))
        focusBefore_ = focus;
    for (QWidget* control : owner_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isWindow() && control->isEnabled()) {
            control->setEnabled(false);
            heldControls_.emplace_back(control);
        }
    }
    closeWatcher_ = std::make_unique<CloseWatcher>(&ownerClosed_);
    owner_->installEventFilter(closeWatcher_.get());
}

void TProgressWatch::ReleaseInput() {
    if (closeWatcher_ != nullptr && owner_ != nullptr)
        owner_->removeEventFilter(closeWatcher_.get());
    closeWatcher_.reset();
    for (const QPointer<QWidget>& control : heldControls_)
        if (control != nullptr)
            control->setEnabled(true);
    heldControls_.clear();
    if (owner_ == nullptr || OwnerClosed())
        return;
    owner_->activateWindow();
    if (focusBefore_ != nullptr)
        focusBefore_->setFocus(Qt::OtherFocusReason);
}

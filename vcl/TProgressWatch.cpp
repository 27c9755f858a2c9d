#include "TProgressWatch.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

TProgressWatch::TProgressWatch(QWidget* owner, const std::string& caption, const std::string& label,
                               const std::string& cancelText)
    : owner_(owner), caption_(caption), label_(label), cancelText_(cancelText) {
    clock_.start();
}

TProgressWatch::~TProgressWatch() = default;

bool TProgressWatch::Report(double shareDone) {
    shareDone = std::clamp(shareDone, 0.0, 1.0);
    if (dialog_ == nullptr) {
        // The total is estimated from the pace so far, once there is a pace to go by.
        const qint64 elapsed = clock_.elapsed();
        const bool paceKnown = elapsed >= LongWorkMilliseconds / 4 || shareDone > 0.01;
        const double expected = shareDone > 0 ? elapsed / shareDone : 1e300;
        if (elapsed < LongWorkMilliseconds && !(paceKnown && expected > LongWorkMilliseconds))
            return true;
        dialog_ = std::make_unique<QProgressDialog>(
            QString::fromStdString(label_), QString::fromStdString(cancelText_), 0, Steps, owner_);
        dialog_->setWindowTitle(QString::fromStdString(caption_));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    dialog_->setValue(static_cast<int>(shareDone * Steps));
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

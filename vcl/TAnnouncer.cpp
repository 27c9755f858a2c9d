#include "TAnnouncer.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QTimer>

namespace {

class Notification : public QWidget {
public:
    using QWidget::QWidget;
};

// A notification in a status bar, to Orca a message without a role name to read.
QAccessibleInterface* AnnouncerAccessible(const QString&, QObject* object) {
    if (dynamic_cast<Notification*>(object) != nullptr)
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    if (dynamic_cast<TAnnouncer*>(object) != nullptr)
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    return nullptr;
}

} // namespace

TAnnouncer::TAnnouncer(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncerAccessible);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    note_ = new Notification(this);
    note_->setFocusPolicy(Qt::NoFocus);
    note_->setGeometry(0, 0, 0, 0);
    connect(qApp, &QApplication::focusChanged, this, &TAnnouncer::FocusChanged);
}

void TAnnouncer::Say(QWidget* control, const QString& text) {
    if (control == nullptr)
        return;
    Quiet();
    if (control->hasFocus()) {
        // Shown anew, the notification is read with the text it has then.
        note_->hide();
        note_->setAccessibleName(text);
        note_->show();
        ++notifications_;
        return;
    }
    carrier_ = control;
    own_ = control->accessibleDescription();
    control->setAccessibleDescription(text);
}

void TAnnouncer::Quiet() {
    if (carrier_)
        carrier_->setAccessibleDescription(own_);
    carrier_ = nullptr;
    own_.clear();
}

QString TAnnouncer::Notified() const {
    return note_->accessibleName();
}

void TAnnouncer::FocusChanged(QWidget* old, QWidget* now) {
    if (old == nullptr || old != carrier_ || now == carrier_)
        return;
    // Qt tells of the focus leaving before it tells of the focus arriving: given back at
    // once, the description would be read as the control just left changing.
    QTimer::singleShot(0, this, [this, left = QPointer<QWidget>(old)] {
        if (left && left == carrier_ && !left->hasFocus())
            Quiet();
    });
}

/*
 * Turns Qt's window events into the form's handlers, which a caller assigns as plain function
 * members. Resize, activation and close handlers run through Application->Guard, while DoCreate
 * calls OnCreate directly, after the focus chain is set. LastActiveForm is shared by all forms, so
 * an activation counts only when it moves from one form to another.
 */
#include "TForm.h"

#include "Fonts.h"
#include "TApplication.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

// The form that was last the program's active form; message boxes do not count.
TForm* LastActiveForm = nullptr;

std::vector<QWidget*> TabStops(const QWidget* form) {
    std::vector<QWidget*> stops;
    for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (dynamic_cast<TTabStop*>(child) != nullptr)
            stops.push_back(child);
    // Stable, so controls with equal TabOrder keep their order among the form's children.
    std::stable_sort(stops.begin(), stops.end(), [](QWidget* a, QWidget* b) {
        return dynamic_cast<TTabStop*>(a)->TabOrder < dynamic_cast<TTabStop*>(b)->TabOrder;
    });
    return stops;
}

} // namespace

TForm::TForm() : QWidget(nullptr) {}

void TForm::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetClientSize(int width, int height) {
    designedWidth_ = width;
    designedHeight_ = height;
    resize(width, height);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (OnResize)
        Application->Guard([this] { OnResize(this); });
}

void TForm::UseButtonFaceColor() {
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

void TForm::SetFont(const std::string& family, int pixelHeight) {
    setFont(ResolveFont(QString::fromStdString(family), pixelHeight));
}

void TForm::DoCreate() {
    UpdateTabOrder();
    if (OnCreate)
        OnCreate(this);
}

void TForm::UpdateTabOrder() {
    const std::vector<QWidget*> stops = TabStops(this);
    // Chains neighbours pairwise: stops A, B, C give A-B, then B-C. With none or one the loop does
    // nothing.
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

QWidget* TForm::FirstTabStop() const {
    const std::vector<QWidget*> stops = TabStops(this);
    return stops.empty() ? nullptr : stops.front();
}

void TForm::Show() {
    if (Position == TPosition::poDesktopCenter && !shown_) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            // On an available area of 1920 by 1040 at the origin, an 800 by 600 frame goes to
            // (560, 220).
            move(frame.topLeft());
        }
    }
    shown_ = true;
    show();
    activateWindow();
}

void TForm::Close() {
    close();
}

void TForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    if (OnCloseQuery) {
        bool asked = true;
        // The answer is copied from `asked` only after the handler returns, since `asked` starts
        // true and would still allow closing if an error cut the handler short.
        canClose = false; // unless the handler comes back
        Application->Guard([this, &asked, &canClose] {
            OnCloseQuery(this, asked);
            canClose = asked;
        });
    }
    event->setAccepted(canClose);
}

TForm::~TForm() {
    // Otherwise the pointer would dangle, and a new form at the same address would pass for the
    // active one.
    if (LastActiveForm == this)
        LastActiveForm = nullptr;
}

bool TForm::event(QEvent* event) {
    if (event->type() != QEvent::WindowActivate || LastActiveForm == this)
        return QWidget::event(event);
    // Set before any handler runs, so that a message box opened by OnActivate does not trigger it
    // again on closing.
    LastActiveForm = this;
    const bool handled = QWidget::event(event);
    if (!activatedBefore_) {
        activatedBefore_ = true;
        if (QWidget* first = FirstTabStop())
            first->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (OnActivate)
        Application->Guard([this] { OnActivate(this); });
    return handled;
}

#include "HelpWindow.h"

#include "TAnnouncer.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Pictures wider than this are shown smaller, so that a screenshot of the enlarged window
// reads beside the text without scrolling sideways.
constexpr int WidestPicture = 640;

// Follows the guide's links within itself: each scrolls its heading to the top, remembering
// where the reader was, so that Alt+Left goes back and Alt+Right forward again. The guide is
// never loaded again for a link, as QTextBrowser's own navigation would, which would drop
// the headings' anchors given after the Markdown is read.
class GuideBrowser : public QTextBrowser {
public:
    explicit GuideBrowser(QWidget* parent) : QTextBrowser(parent) {
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
            if (link.fragment().isEmpty() || !link.path().isEmpty())
                return;
            back_.push_back(verticalScrollBar()->value());
            forward_.clear();
            scrollToAnchor(link.fragment());
        });
    }
    // Told the text of the link Tab or Shift+Tab reached.
    std::function<void(const QString&)> onLinkReached;

    void backward() override { Move(back_, forward_); }
    void forward() override { Move(forward_, back_); }

protected:
    bool focusNextPrevChild(bool next) override {
        const bool moved = QTextBrowser::focusNextPrevChild(next);
        const QTextCursor cursor = textCursor();
        if (moved && onLinkReached && cursor.hasSelection() &&
            !cursor.charFormat().anchorHref().isEmpty())
            onLinkReached(cursor.selectedText());
        return moved;
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Escape closes, as the program's other windows of their own do.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            window()->close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }

private:
    void Move(std::vector<int>& from, std::vector<int>& to) {
        if (from.empty())
            return;
        to.push_back(verticalScrollBar()->value());
        verticalScrollBar()->setValue(from.back());
        from.pop_back();
    }
    std::vector<int> back_;
    std::vector<int> forward_;
};

} // namespace

double HelpWindow::Contrast(const QColor& one, const QColor& other) {
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
               0.0722 * linear(color.blueF());
    };
    const double a = luminance(one), b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle("Справка — Моделирование цепи Маркова");
    resize(820, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new GuideBrowser(this);
    browser_ = browser;
    browser_->setAccessibleName("Руководство пользователя");
    layout->addWidget(browser_);
    // A screen reader is told which link Tab reached and which section a link led to: Orca
    // hears neither of itself, the focus staying on the text.
    auto* voice = new TAnnouncer(this);
    browser->onLinkReached = [this, voice](const QString& text) {
        voice->Say(browser_, "Ссылка: " + text);
    };
    connect(browser_, &QTextBrowser::anchorClicked, this, [this, voice](const QUrl& link) {
        const QTextBlock heading = HeadingOf(link.fragment());
        if (heading.isValid())
            voice->Say(browser_, "Раздел: " + heading.text());
    });
    // Our own text, shown as the program's; its pictures are found beside it.
    browser_->setSearchPaths({GuideFolder()});
    browser_->document()->setDocumentMargin(12);
    QFile guide(GuideFolder() + "/guide-ru.md");
    if (guide.open(QIODevice::ReadOnly))
        browser_->setMarkdown(QString::fromUtf8(guide.readAll()));
    PrepareDocument();
    browser_->setFocus();
}

QString HelpWindow::GuideFolder() {
    return ":/help";
}

QTextBlock HelpWindow::HeadingOf(const QString& anchor) const {
    for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0 && HeadingAnchor(block.text()) == anchor)
            return block;
    return {};
}

QString HelpWindow::HeadingAnchor(const QString& heading) {
    QString anchor;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == '-' || c == '_')
            anchor += c;
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

void HelpWindow::PrepareDocument() {
    QTextDocument* document = browser_->document();
    // Found first, changed after: a changed format splits the fragments being walked.
    std::vector<QTextBlock> headings;
    std::vector<std::pair<int, QTextImageFormat>> pictures;
    std::vector<std::pair<int, int>> links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            headings.push_back(block);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.charFormat().isImageFormat())
                pictures.emplace_back(piece.position(), piece.charFormat().toImageFormat());
            else if (!piece.charFormat().anchorHref().isEmpty())
                links.emplace_back(piece.position(), piece.length());
        }
    }
    for (const QTextBlock& block : headings) {
        QTextCursor cursor(document);
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat named;
        named.setAnchor(true);
        named.setAnchorNames({HeadingAnchor(block.text())});
        cursor.mergeCharFormat(named);
    }
    // Links are underlined, so that they read without their colour. They take the palette's
    // colour for links, which a dark theme may leave as dark as its background; they are
    // then drawn in the text's colour.
    const QPalette colours = browser_->palette();
    QTextCharFormat readable;
    readable.setFontUnderline(true);
    if (Contrast(colours.color(QPalette::Link), colours.color(QPalette::Base)) < 3)
        readable.setForeground(colours.color(QPalette::Text));
    for (const auto& [position, length] : links) {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(readable);
    }
    for (auto& [position, image] : pictures) {
        const QVariant data = document->resource(QTextDocument::ImageResource, QUrl(image.name()));
        const QImage picture = data.typeId() == QMetaType::QByteArray
                                   ? QImage::fromData(data.toByteArray())
                                   : data.value<QImage>();
        if (picture.isNull() || picture.width() <= WidestPicture)
            continue;
        image.setWidth(WidestPicture);
        image.setHeight(double(WidestPicture) * picture.height() / picture.width());
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(image);
    }
}

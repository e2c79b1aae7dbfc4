#include "elidedlabel.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// Wider than this, a label asks its layout for no more room; the layout may give it more.
constexpr int kWidestHint = 400;
// A tooltip shows at most this much of a text.
constexpr qsizetype kLongestTip = 1500;
// Words longer than this are broken in a tooltip so that it can wrap.
constexpr qsizetype kLongestWord = 60;

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

QSize ElidedLabel::sizeHint() const {
    const QSize full = QLabel::sizeHint();
    return {std::min(full.width(), kWidestHint), full.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::elided() const {
    const QString shown = text().section(u'\n', 0, 0);
    return shown != text() || fontMetrics().horizontalAdvance(shown) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString line = text().section(u'\n', 0, 0);
    const QString shown = fontMetrics().elidedText(line + (line != text() ? QStringLiteral("…") : QString()),
                                                   Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (elided())
            QToolTip::showText(help->globalPos(), ElidedText::toolTip(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

namespace ElidedText {

QString toolTip(const QString& text) {
    QString shown = text.left(kLongestTip);
    if (text.size() > kLongestTip)
        shown += QStringLiteral("…");
    // Rich text wraps; a zero-width space lets a very long word wrap too.
    QString wrapped;
    qsizetype word = 0;
    for (const QChar ch : shown) {
        word = ch.isSpace() ? 0 : word + 1;
        if (word > kLongestWord) {
            wrapped += QChar(0x200B);
            word = 1;
        }
        wrapped += ch;
    }
    return QStringLiteral("<p style='white-space:pre-wrap'>") + wrapped.toHtmlEscaped() +
           QStringLiteral("</p>");
}

namespace {

class CutCellTips : public QObject {
  public:
    explicit CutCellTips(QAbstractItemView* view) : QObject(view), m_view(view) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        constexpr int kCellMargins = 12;
        if (m_view->fontMetrics().horizontalAdvance(text) + kCellMargins >
                m_view->visualRect(index).width() ||
            text.contains(u'\n'))
            QToolTip::showText(help->globalPos(), toolTip(text), m_view->viewport());
        else
            QToolTip::hideText();
        return true;
    }

  private:
    QAbstractItemView* m_view;
};

} // namespace

void showCutCellsInToolTips(QAbstractItemView* view) {
    view->viewport()->installEventFilter(new CutCellTips(view));
}

} // namespace ElidedText

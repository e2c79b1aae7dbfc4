#pragma once

#include <QLabel>

// A one-line label whose text, however long, never widens its window: it takes the room
// its layout gives it and shows what does not fit as "…", the whole text in its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the text is shown cut.
    bool elided() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

class QAbstractItemView;

namespace ElidedText {
// A text for a tooltip that stays within the screen: wrapped, and cut after a few lines'
// worth.
QString toolTip(const QString& text);
// The cells of `view` that show their text cut say the whole of it in their tooltip (a
// tooltip the model gives is shown as it is).
void showCutCellsInToolTips(QAbstractItemView* view);
} // namespace ElidedText

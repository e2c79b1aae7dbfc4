#pragma once

#include <QAbstractButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

// A window made from a form: created once at start, then only shown and hidden. It is
// given what it needs when it is made; it never looks its neighbours up.
template <typename Form> class FormWindow : public QWidget {
  public:
    explicit FormWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window)
        : QWidget(parent, flags) {
        ui.setupUi(this);
    }

  protected:
    // Places the window in the middle of the screen it opens on.
    void centreOnScreen() {
        if (QScreen* shown = screen())
            move(shown->availableGeometry().center() - rect().center());
    }

    // Escape does what the window's own button that closes it does, while that button is
    // there to be pressed.
    void closeOnEscape(QAbstractButton* closeButton) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        QObject::connect(escape, &QShortcut::activated, closeButton, [closeButton] {
            if (closeButton->isVisible() && closeButton->isEnabled())
                closeButton->click();
        });
    }

    // No larger than the screen it opens on, and wholly on it, whatever its designed size.
    void keepWithinScreen() {
        QScreen* shown = screen();
        if (!shown)
            return;
        const QRect room = shown->availableGeometry();
        const QSize frame = frameGeometry().size() - size();
        resize(size().boundedTo(room.size() - frame));
        QRect placed = frameGeometry();
        placed.moveLeft(
            std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width() + 1)));
        placed.moveTop(
            std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height() + 1)));
        move(placed.topLeft());
    }

    Form ui;
};

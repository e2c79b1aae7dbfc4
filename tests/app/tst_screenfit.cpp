// Every window of the program on a 1366×768 laptop screen, the most common in offices: each
// window opened as the program opens it fits the screen with a desktop's panel and its own
// title bar (680 px of height left for the window), or scrolls; no control of it lies
// outside it, and none is squeezed below what it needs.

#include "app/application.h"
#include "app/mainwindow.h"
#include "app/smallwindows.h"
#include "controls.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "deadlines/courtcalendarwindow.h"
#include "deadlines/deadlinestore.h"
#include "deadlines/deadlineswindow.h"
#include "deadlines/entrysheetwindow.h"
#include "deadlines/recount.h"
#include "deadlines/recountwindow.h"
#include "deadlines/weekwindow.h"
#include "documents/documentswindow.h"
#include "history/historywindow.h"
#include "movements/movementswindow.h"
#include "movements/newmovementswindow.h"
#include "network/sendwindow.h"
#include "publications/lawyerswindow.h"
#include "publications/publicationswindow.h"
#include "register/registerwindow.h"
#include "reports/reportwindows.h"
#include "scripteddialogs.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

constexpr QSize kScreen(1366, 768);
// What a desktop leaves a window of the screen's height: a panel of 48 px and the window's
// own title bar of 40 px.
constexpr int kPanel = 48;
constexpr int kTitleBar = 40;
constexpr QSize kRoom(kScreen.width(), kScreen.height() - kPanel - kTitleBar);

// The text size of KDE Plasma's windows, the largest of the desktops' own defaults for Qt
// programs (Qt's own is 9 points, as the offscreen platform draws).
constexpr int kDesktopPointSize = 10;

const QList<QMap<QString, QString>> kRecords = {
    {{"AGE_NOME", "Maria Aparecida de Souza Albuquerque"},
     {"AGE_PROC", "1002345-60.2026.8.26.0114"},
     {"AGE_VARA", "2ª Vara Cível de Campinas"},
     {"AGE_ADV", "Dra. Ana Conceição Müller"},
     {"AGE_DTAAUDIENCIA", "17/03/2026"}},
    {{"AGE_NOME", "José Roberto Bittencourt Cavalcanti"},
     {"AGE_PROC", "1009999-11.2026.8.26.0100"},
     {"AGE_ADV", "Dr. José Araújo"}},
};

// Deadlines of every kind the week's list tells apart: overdue, due today, near and later.
void storeDeadlines(const Database& db) {
    const struct {
        qint64 code;
        const char* description;
        QDate notice;
        int days;
    } deadlines[] = {{1, "Contestação", QDate(2026, 3, 10), 15},
                     {2, "Réplica", QDate(2026, 3, 4), 3},
                     {1, "Embargos de Declaração", QDate(2026, 3, 5), 3},
                     {2, "Manifestação sobre documentos", QDate(2026, 3, 10), 5}};
    DeadlineStore store(db, Clock::fixedAt(QDate(2026, 3, 10)));
    for (const auto& made : deadlines) {
        Deadline deadline;
        deadline.code = made.code;
        deadline.description = QString::fromUtf8(made.description);
        deadline.request.date = made.notice;
        deadline.request.days = made.days;
        deadline.court = QStringLiteral("TJSP");
        store.add(deadline, CourtCalendars::read(db));
    }
}

// A control of `window` shown outside it, not within a scrolled area; empty when none.
QString controlOutside(QWidget* window) {
    const QRect inside = window->rect();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(window) || child->window() != window)
            continue;
        bool scrolled = false;
        for (QWidget* up = child->parentWidget(); up && up != window; up = up->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(up) || qobject_cast<QMenu*>(up))
                scrolled = true;
        if (scrolled)
            continue;
        const QRect placed(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!inside.contains(placed))
            return QStringLiteral("%1 at %2,%3 %4×%5")
                .arg(child->objectName().isEmpty() ? QString::fromUtf8(child->metaObject()->className())
                                                   : child->objectName())
                .arg(placed.x())
                .arg(placed.y())
                .arg(placed.width())
                .arg(placed.height());
    }
    return {};
}

// Why `window` does not fit the laptop's screen; empty when it fits.
QString misfit(QWidget* window) {
    QApplication::processEvents();
    const QSize needed = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (needed.width() > kRoom.width() || needed.height() > kRoom.height())
        return QStringLiteral("needs %1×%2").arg(needed.width()).arg(needed.height());
    if (!window->isMaximized() && !window->isFullScreen()) {
        const QRect frame = window->frameGeometry();
        if (frame.width() > kRoom.width() || frame.height() > kRoom.height())
            return QStringLiteral("opens at %1×%2").arg(frame.width()).arg(frame.height());
        if (!QRect(QPoint(0, 0), kScreen).contains(frame))
            return QStringLiteral("opens at %1,%2 %3×%4, off the screen")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height());
    }
    if (window->layout() && (window->width() < needed.width() || window->height() < needed.height()))
        return QStringLiteral("squeezed to %1×%2").arg(window->width()).arg(window->height());
    return controlOutside(window);
}

// A window as the screen shows it: on a display (under Xvfb) the browser's pages too, drawn
// by its own process.
QPixmap picture(QWidget* window) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return window->grab();
    QTest::qWait(1500);
    return window->screen()->grabWindow(window->winId());
}

struct Office {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;

    Office() {
        qputenv("VELMORA_HOJE", "10/03/2026");
        env.install();
        env.addRecords(kRecords);
        storeDeadlines(env.openBase());
        app = startProgram(env);
        app->ver()->Timer1Timer();
    }
    ~Office() { qunsetenv("VELMORA_HOJE"); }
};

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), kScreen);
        QFont font = QApplication::font();
        font.setPointSize(kDesktopPointSize);
        QApplication::setFont(font);
    }

    // Each window as its menu entry, button or list opens it, then every other window of the
    // program as it is shown.
    void everyWindowFits() {
        Office office;
        Application& app = *office.app;
        QStringList faults;
        QSet<QWidget*> seen;
        // VELMORA_TELAS names a folder where each window is saved as a picture, to be looked at.
        const QString pictures = qEnvironmentVariable("VELMORA_TELAS");
        const auto check = [&](QWidget* window) {
            seen << window;
            if (!pictures.isEmpty())
                picture(window).save(QStringLiteral("%1/%2.png").arg(pictures, window->objectName()));
            if (const QString fault = misfit(window); !fault.isEmpty())
                faults << window->objectName() + QStringLiteral(": ") + fault;
            window->hide();
        };
        check(app.principal());
        for (int page = 0; page < 8; ++page) {
            openRegister(app, page);
            check(app.cadastro());
        }
        // With the results of "Pesquisar em tudo" above the pages.
        openRegister(app, 1);
        control<QLineEdit>(app.cadastro(), "EditPesquisaGeral")->setText(QStringLiteral("maria"));
        QTest::mouseClick(control<QPushButton>(app.cadastro(), "BtnPesquisaGeral"), Qt::LeftButton);
        QVERIFY(control<QWidget>(app.cadastro(), "GridResultados")->isVisible());
        check(app.cadastro());
        openRegister(app, 1);
        QTest::mouseClick(control<QPushButton>(app.cadastro(), "BtnLimparPesquisaGeral"), Qt::LeftButton);
        app.prazos()->showFor(1);
        check(app.prazos());
        app.prazosSemana()->open();
        check(app.prazosSemana());
        app.prazosLancados()->open();
        check(app.prazosLancados());
        app.calendarioForense()->open();
        check(app.calendarioForense());
        DeadlineRecount::Recount recount;
        recount.reason = QStringLiteral("dia 12/03/2026 incluído no calendário do TJSP");
        DeadlineRecount::Item moved;
        moved.deadline = DeadlineStore(app.dataModule()->ADOConnection1->database()).ofRecord(1).value(0);
        moved.recordName = kRecords[0]["AGE_NOME"];
        moved.newDue = moved.deadline.due.addDays(1);
        recount.moved = {moved};
        app.recontados()->showRecount(recount);
        check(app.recontados());
        app.publicacoes()->open();
        check(app.publicacoes());
        app.advogados()->open();
        check(app.advogados());
        app.andamentos()->showFor(1);
        check(app.andamentos());
        app.andamentosNovos()->open();
        check(app.andamentosNovos());
        app.historico()->showFor(1, kRecords[0]["AGE_NOME"]);
        check(app.historico());
        app.documentos()->open();
        check(app.documentos());
        app.enviar()->open();
        check(app.enviar());
        app.campos()->open(false);
        check(app.campos());
        // The report window, with the hearings' agenda.
        openRegister(app, 6);
        QTest::mouseClick(control<QPushButton>(app.cadastro(), "BTNFormulario"), Qt::LeftButton);
        QTRY_VERIFY(app.impressao()->isVisible());
        check(app.impressao());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (seen.contains(window) || window->objectName().isEmpty() || qobject_cast<QMenu*>(window) ||
                window->objectName().startsWith(u'q'))
                continue;
            window->show();
            check(window);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(seen.size() > 25);
    }

    // The labels that name a field end with a colon, as most do: the register's captions are
    // the field titles the office gives, and "de" and "a" between two dates join them.
    void fieldLabelsEndWithAColon() {
        Office office;
        QStringList without;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == office.app->cadastro())
                continue;
            for (QLabel* label : window->findChildren<QLabel*>()) {
                const QString text = label->text().remove(u'&').trimmed();
                if (label->window() == window && label->buddy() && !text.isEmpty() && !text[0].isLower() &&
                    !text.endsWith(u':'))
                    without << window->objectName() + QStringLiteral(": ") + text;
            }
        }
        QVERIFY2(without.isEmpty(), qPrintable(without.join(u'\n')));
    }
};

int main(int argc, char* argv[]) {
    // The offscreen platform on a screen of the laptop's size.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("tela.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"width\": %1, \"height\": %2}]}")
                       .arg(kScreen.width())
                       .arg(kScreen.height())
                       .toUtf8()) < 0)
        return 1;
    file.close();
    if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) == QStringLiteral("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    return runWindowTest<TestScreenFit>(argc, argv);
}

#include "tst_screenfit.moc"

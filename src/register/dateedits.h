#pragma once

#include <QHash>
#include <QObject>

class Binder;
class QDateEdit;
class QKeyEvent;
class QLineEdit;

// The register's date and time edits: "/" (":" for a time) put in while the user types, a
// whole date selected by a click so that what is typed next replaces it, and a date completed
// and checked (validadataMA) when the edit is left.
class DateEdits : public QObject {
    Q_OBJECT
  public:
    // What an edit inserts while typing, how much can be typed, and whether leaving checks
    // the date always or only when it holds a digit.
    struct Entry {
        QChar separator;
        bool isTime;
        int limit;
        bool checkedAlways;
    };

    explicit DateEdits(QObject* parent);

    void add(QLineEdit* edit, const Entry& entry);
    // A date edit of sections (QDateEdit): a "/" typed just after the edit moved on to the
    // next section by itself is that move, typed once.
    void add(QDateEdit* edit);
    // The binder that hands a completed text to the record, once the data is attached.
    void setBinder(Binder* binder) { m_binder = binder; }

  signals:
    void errorOccurred(const QString& message);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool keyPress(QLineEdit* edit, const QKeyEvent* key);
    static bool slashAfterAMove(QDateEdit* edit, const QKeyEvent* key);
    void insertSeparators(QLineEdit* edit);
    bool typeSeparator(QLineEdit* edit);
    void exit(QLineEdit* edit);
    void commit(QLineEdit* edit);

    QHash<QLineEdit*, Entry> m_entries;
    QList<QDateEdit*> m_sectioned;
    Binder* m_binder = nullptr;
};

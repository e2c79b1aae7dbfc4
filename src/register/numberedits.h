#pragma once

#include <QHash>
#include <QObject>

class Binder;
class QLabel;
class QLineEdit;
class SharedTable;

// The register's edits of case numbers and CPFs: a number typed in full is written in its
// usual form when the edit is left, if its check digits match; one whose digits do not match
// stays as typed, marked with a red border and a tooltip saying why. The court a case number
// names is shown beside it.
class NumberEdits : public QObject {
    Q_OBJECT
  public:
    explicit NumberEdits(QObject* parent);

    // An edit of the field `field` (AGE_PROC, AGE_CIC, AGE_CICpc).
    void add(QLineEdit* edit, const QString& field);
    // The label that names the court of the case number in `edit`.
    void showCourt(QLineEdit* edit, QLabel* label);
    // The record the edits write to, once the data is attached.
    void setData(SharedTable* table, Binder* binder);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void exit(QLineEdit* edit);
    void mark(QLineEdit* edit);

    QHash<QLineEdit*, QString> m_fields;
    QLineEdit* m_courtEdit = nullptr;
    QLabel* m_courtLabel = nullptr;
    SharedTable* m_table = nullptr;
    Binder* m_binder = nullptr;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

// The rows a master band prints: walked once, front to back, like the
// program's forward cursors.
class DataSet {
public:
    virtual ~DataSet() = default;
    virtual bool eof() const = 0;
    virtual void next() = 0;
    // A field of the current row as text; empty for an unknown field. After
    // the last row the walk stays on it, so footers and summaries print the
    // last row's values; a set without rows gives empty texts.
    virtual QString value(const QString& field) const = 0;
};

// Rows held in memory (tests, samples, the designer's preview).
class TableDataSet : public DataSet {
public:
    TableDataSet() = default;
    TableDataSet(QStringList fields, QList<QStringList> rows) : fields_(std::move(fields)), rows_(std::move(rows)) { }

    void addRow(const QStringList& row) { rows_.append(row); }
    void rewind() { position_ = 0; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int position() const { return position_; }
    void setPosition(int row) { position_ = row; }
    const QStringList& fields() const { return fields_; }

    bool eof() const override { return position_ >= rows_.size(); }
    void next() override { ++position_; }
    QString value(const QString& field) const override;

private:
    QStringList fields_;
    QList<QStringList> rows_;
    int position_ = 0;
};

} // namespace report

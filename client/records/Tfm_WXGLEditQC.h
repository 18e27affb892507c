#pragma once
#include "client/framework/DetailLines.h"
#include "client/framework/RecordKindEdit.h"
#include "schema/Columns.h"

class DetailGrid;
class QPushButton;

// "维保取车" / "修改取车": a visit's collection with its parts and labour. The visit and its lines
// are stored together in one transaction; "删除(&D)" removes the collection again. Opened on a
// visit (RecordKey), or for a vehicle (ForVehicle, RecordKey = the vehicle's key) on the
// vehicle's newest visit still at the workshop.
class Tfm_WXGLEditQC : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_WXGLEditQC(QWidget* parent = nullptr);

    QPushButton* btn_Delete;  // "删除(&D)"
    DetailGrid* gd_PJMX;
    DetailLines& lines() { return m_lines; }

    // "删除(&D)": the collection emptied and the lines deleted, after the vehicle check and a question.
    void removeCollection();

protected:
    QString datasetName() const override { return QStringLiteral("dst_WXGLEditQC"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return QStringLiteral("edt_Type"); }
    void afterShow() override;
    bool validate() override;
    void lookupCancelled(const QString& column) override;
    FieldDef chooserOf(const FieldDef& declared) const override;
    void writeRecord(db::Connection& con) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    bool isMaintenance() const;
    // A line's cell typed into or its button pressed.
    void cellSet(int line, const QString& column);
    void cellChosen(int line, const QString& column);
    // A part of the catalogue into a line; false after a failed read.
    bool takePart(int line, const QString& key);

    DetailLines m_lines;
    bool m_collected = false;  // the visit had its collection date when it was opened
    bool m_placed = false;
};

// "维修记录": one visit read-only, both steps and its lines, walking through the list. The caption
// tells whether the vehicle was collected: "维修记录『未取车』" / "维修记录『已取车』".
class Tfm_WXGLView : public RecordKindEdit {
    Q_OBJECT
public:
    explicit Tfm_WXGLView(QWidget* parent = nullptr);

    DetailGrid* gd_PJMX;
    const DetailLines& lines() const { return m_lines; }

protected:
    QString datasetName() const override { return QStringLiteral("dst_WXGLEdit"); }
    QList<FieldDef> fields() const override;
    QString firstField() const override { return col::TWXGL::UNITNAME; }
    void afterShow() override;
    void afterWalk() override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void showVisit();
    DetailLines m_lines;
    bool m_placed = false;
};

#pragma once

#include "store/StatisticsStore.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSplitter;
class QStandardItemModel;
class QTableView;
class QToolButton;

// "统计报表": the totals of the bills of a period (今日, 本月, 本年, a date
// range) grouped one or two levels deep (日/月/年 and the bill's fields),
// optionally narrowed to one value of a field: a table (groups, subtotals
// with two levels, "合计"), a chart of one figure of the first level (bars,
// or a line over days and months) that can be copied or saved as a picture,
// the export of the table and its print through the report engine
// (Print/statistics.fr3), and the list of the bills whose weights cannot be
// read. A tabbed child window open to every operator; it only reads.
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWindow(QWidget* parent = nullptr);

    static QString Caption(); // "统计报表"
    static QString TemplateFile(); // "statistics.fr3", in the Print folder

    QComboBox* periodBox = nullptr;
    QDateEdit* fromDateEdit = nullptr;
    QDateEdit* toDateEdit = nullptr;
    QComboBox* firstLevelBox = nullptr;
    QComboBox* secondLevelBox = nullptr; // "（无）" first
    QComboBox* filterKeyBox = nullptr; // "（不筛选）" first
    QLineEdit* filterEdit = nullptr;
    QToolButton* statButton = nullptr; // 统计
    QToolButton* exitButton = nullptr; // 退出
    QTableView* totalsView = nullptr;
    QStandardItemModel* totalsModel = nullptr;
    QComboBox* chartFigureBox = nullptr; // 单数, 总重 … 过磅费
    QWidget* chartView = nullptr; // a QChartView
    QToolButton* exportButton = nullptr; // 导出Excel
    QToolButton* printButton = nullptr; // 打印
    QToolButton* copyChartButton = nullptr; // 复制图表
    QToolButton* saveChartButton = nullptr; // 保存图表
    QSplitter* splitter = nullptr; // the table above the chart
    QLabel* unreadableLabel = nullptr; // "无法读数：n 张"
    QToolButton* unreadableButton = nullptr; // 查看无法读数的单据

    // The selection as the boxes say it.
    StatisticsQuery CurrentQuery() const;
    // Reads the totals and shows them (table, chart, counts).
    void RunStatistics();
    void ExportTable();
    void PrintTable();
    void CopyChart();
    void SaveChart();
    void ShowUnreadableBills();

    const StatisticsResult& Result() const { return result_; }
    const StatisticsTable& Table() const { return table_; }
    // The chart's points as drawn: label and value, in order.
    const std::vector<std::pair<QString, double>>& ChartPoints() const { return chartPoints_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void periodChanged();
    void fillTable();
    void drawChart();
    QString selectionText() const;

    StatisticsQuery query_;
    StatisticsResult result_;
    StatisticsTable table_;
    std::vector<std::pair<QString, double>> chartPoints_;
    bool shown_ = false;
};

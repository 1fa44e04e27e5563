#pragma once

// Small templates written the way files from other machines and other
// versions of the format's writer are: decimal commas, bytes in a local code
// page, several master bands on one data set, named styles, display
// formats, check boxes, rich text, a dot-matrix page. Shared by the report
// tests and the template check of the administration tool.

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// A page of 100 × 100 mm without margins around the given bands, so that a
// band's place on the paper is the sum of the heights above it.
inline QByteArray pageOf(const QString& bands, const QString& pageAttributes = {}, const QString& report = {})
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="4.0" %3>
  <Datasets><item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/></Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0" %2>
%1
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(bands, pageAttributes, report)
        .toUtf8();
}

// Saved where the decimal separator is a comma.
inline QByteArray commaFixture()
{
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="2024.1.3" ReportOptions.CreateDate="45584,8568624884">
  <TfrxReportPage Name="Page1" PaperWidth="100,5" PaperHeight="80" LeftMargin="5,29166666666667" RightMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxReportTitle Name="T" Left="0" Top="18,89765" Width="300" Height="26,5">
      <TfrxMemoView Name="M" Left="10,5" Top="2,25" Width="100" Height="20,75" Font.Size="10,5" Frame.Typ="15" Frame.Width="1,5" Text="1,5 吨"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Top="60" Height="20" RowCount="1">
      <TfrxMemoView Name="N" Width="50" Height="20" Text="下"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)");
}

// The printer name in GBK (机器) in a file that says it is UTF-8, a lone
// byte and a cut-off sequence in a memo's hint.
inline QByteArray localCodePageFixture()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
        "<TfrxReport Version=\"4.0\" PrintOptions.Printer=\"\xBB\xFA\xC6\xF7\" ReportOptions.Name=\"计量单\">\n"
        "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"100\" PaperHeight=\"100\">\n"
        "    <TfrxReportTitle Name=\"T\" Height=\"20\">\n"
        "      <TfrxMemoView Name=\"M\" Width=\"100\" Height=\"20\" Hint=\"a\xFF"
        "b\xE8\xBD\" Text=\"车号\"/>\n"
        "    </TfrxReportTitle>\n"
        "  </TfrxReportPage>\n"
        "</TfrxReport>\n");
}

// The two parts of one bill (stub and slip) on one data set, and a second
// page with its own master band on it.
inline QByteArray twoPartsFixture()
{
    return QByteArrayLiteral(R"(<TfrxReport>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" LeftMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxMasterData Name="Stub" Top="0" Height="40" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="StubCar" Width="100" Height="20" Text="存根 [frxDBDataset1.&#34;车号&#34;]"/>
    </TfrxMasterData>
    <TfrxMasterData Name="Slip" Top="100" Height="40" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="SlipCar" Width="100" Height="20" Text="联 [frxDBDataset1.&#34;车号&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
  <TfrxReportPage Name="Page2" PaperWidth="100" PaperHeight="100" LeftMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxMasterData Name="Copy" Top="0" Height="40" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="CopyCar" Width="100" Height="20" Text="[frxDBDataset1.&#34;车号&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)");
}

// Page header, title and two rows of 200 px (the second on a page of its own).
inline QByteArray titleAndHeaderFixture(const QString& pageAttributes)
{
    return pageOf(QStringLiteral(R"(
    <TfrxPageHeader Name="PH" Top="0" Height="20"><TfrxMemoView Name="Head" Width="100" Height="20" Text="页眉"/></TfrxPageHeader>
    <TfrxReportTitle Name="RT" Top="30" Height="30"><TfrxMemoView Name="Title" Width="100" Height="30" Text="标题"/></TfrxReportTitle>
    <TfrxMasterData Name="MD" Top="70" Height="200" RowCount="2"><TfrxMemoView Name="Row" Width="100" Height="20" Text="[Line#]"/></TfrxMasterData>)"),
        pageAttributes);
}

// A title whose child band is hidden, and a master band with a visible child.
inline QByteArray childBandsFixture()
{
    return pageOf(QStringLiteral(R"(
    <TfrxReportTitle Name="RT" Height="30" Child="Hidden"><TfrxMemoView Name="Title" Width="100" Height="30" Text="标题"/></TfrxReportTitle>
    <TfrxChild Name="Hidden" Top="40" Height="25" Visible="False"><TfrxMemoView Name="HiddenMemo" Width="100" Height="20" Text="不应打印"/></TfrxChild>
    <TfrxMasterData Name="MD" Top="80" Height="40" RowCount="1" Child="Shown"><TfrxMemoView Name="Row" Width="100" Height="20" Text="行"/></TfrxMasterData>
    <TfrxChild Name="Shown" Top="130" Height="25"><TfrxMemoView Name="ShownMemo" Width="100" Height="20" Text="子区"/></TfrxChild>)"));
}

// Named styles: one taken whole, one whose font the memo sets itself, one
// that does not exist.
inline QByteArray stylesFixture()
{
    return QByteArrayLiteral(R"(<TfrxReport Version="5.0">
  <Styles Name="Standard">
    <item Name="Heading" Font.Name="黑体" Font.Height="-20" Font.Style="1" Font.Color="255" Frame.Typ="15" Frame.Width="2" Fill.BackColor="65535"/>
  </Styles>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100">
    <TfrxReportTitle Name="RT" Height="100">
      <TfrxMemoView Name="Styled" Width="200" Height="30" Style="Heading" Text="标题"/>
      <TfrxMemoView Name="OwnFont" Top="30" Width="200" Height="30" Style="Heading" Font.Height="-12" Font.Style="0" ParentFont="False" Text="小字"/>
      <TfrxMemoView Name="Missing" Top="60" Width="200" Height="30" Style="NoSuchStyle" Text="无样式"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)");
}

// Check boxes for 已付/未付: fixed, by a field, crossed.
inline QByteArray checkBoxFixture()
{
    return pageOf(QStringLiteral(R"(
    <TfrxMasterData Name="MD" Height="100" DataSetName="frxDBDataset1">
      <TfrxCheckBoxView Name="Fixed" Left="0" Top="0" Width="20" Height="20" Checked="True" CheckStyle="csCheck"/>
      <TfrxCheckBoxView Name="Paid" Left="30" Top="0" Width="20" Height="20" Expression="&#60;frxDBDataset1.&#34;已付&#34;&#62;" CheckColor="255"/>
      <TfrxCheckBoxView Name="Crossed" Left="60" Top="0" Width="20" Height="20" Checked="True" CheckStyle="csCross"/>
      <TfrxMemoView Name="Label" Left="90" Width="60" Height="20" Text="已付"/>
    </TfrxMasterData>)"));
}

// Rich text in GBK with a field in it, as text and as hex bytes.
inline QByteArray richTextFixture()
{
    // Written with ~ for each backslash (Qt's moc misreads a backslash before
    // an apostrophe in a literal), turned into RTF below.
    QByteArray rtf = "{~rtf1~ansi~ansicpg936~deff0{~fonttbl{~f0~fnil~fcharset134 ~'cb~'ce~'cc~'e5;}}"
                     "{~colortbl ;~red255~green0~blue0;}~viewkind4~uc1~pard~lang2052~f0~fs24 "
                     "~'d2~'d1~'b8~'b6 [frxDBDataset1.\"~'b3~'b5~'ba~'c5\"]~par ~b~u21512?~b0  OK~par}";
    rtf.replace('~', '\\');
    QString escaped = QString::fromUtf8(rtf).toHtmlEscaped().replace(QLatin1Char('"'), QStringLiteral("&#34;"));
    return pageOf(QStringLiteral(R"(
    <TfrxMasterData Name="MD" Height="100" DataSetName="frxDBDataset1">
      <TfrxRichView Name="Rich" Width="300" Height="40" RichEdit.Text="%1"/>
      <TfrxRichView Name="RichHex" Top="50" Width="300" Height="40" RichEdit.PropData="%2"/>
    </TfrxMasterData>)")
                      .arg(escaped, QString::fromLatin1(rtf.toHex().toUpper())));
}

// A dot-matrix page: one line of 197 columns and a box below it.
inline QByteArray dotMatrixFixture()
{
    return QByteArrayLiteral(R"(<TfrxReport Version="4.0" DotMatrixReport="True">
  <TfrxDMPPage Name="Page1" PaperWidth="241" PaperHeight="140" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0" FontStyle="0">
    <TfrxReportTitle Name="RT" Top="0" Height="68">
      <TfrxDMPMemoView Name="Line1" Left="0" Top="0" Width="1891.2" Height="17" Text="车号:AB12"/>
      <TfrxDMPMemoView Name="Box" Left="0" Top="17" Width="96" Height="34" FontStyle="1" Text="┌──┐&#13;&#10;│过磅│"/>
      <TfrxDMPLineView Name="Rule" Left="0" Top="51" Width="960" Height="0"/>
      <TfrxDMPCommand Name="Eject" Left="0" Top="60" Width="9.6" Height="17" Command="#27#64"/>
    </TfrxReportTitle>
  </TfrxDMPPage>
</TfrxReport>
)");
}

// Every fixture, for the round trip and the template check.
inline QList<std::pair<QString, QByteArray>> everyCompatFixture()
{
    return {
        {QStringLiteral("comma"), commaFixture()},
        {QStringLiteral("code page"), localCodePageFixture()},
        {QStringLiteral("two parts"), twoPartsFixture()},
        {QStringLiteral("title first"), titleAndHeaderFixture({})},
        {QStringLiteral("header first"), titleAndHeaderFixture(QStringLiteral("TitleBeforeHeader=\"False\""))},
        {QStringLiteral("child bands"), childBandsFixture()},
        {QStringLiteral("styles"), stylesFixture()},
        {QStringLiteral("check boxes"), checkBoxFixture()},
        {QStringLiteral("rich text"), richTextFixture()},
        {QStringLiteral("dot matrix"), dotMatrixFixture()},
    };
}

#pragma once

// Small templates and picture data shared by the report tests.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

// Picture.PropData text: the class name behind its length byte, then the
// image file bytes, all in hex.
inline QString propData(const QByteArray& className, const QByteArray& bytes)
{
    QByteArray data;
    data.append(char(className.size()));
    data.append(className);
    data.append(bytes);
    return QString::fromLatin1(data.toHex().toUpper());
}

// Picture.PropData text as the format writes it: a property block whose
// binary entry `entry` ("Data") holds `value` (for "Data", the class name
// behind its length byte and the image), then the end of the list when
// `ended`.
inline QString propBlock(const QByteArray& entry, const QByteArray& value, bool ended = true)
{
    QByteArray data;
    data.append(char(entry.size()));
    data.append(entry);
    data.append(char(0x0A)); // binary
    const quint32 size = quint32(value.size());
    for (int i = 0; i < 4; ++i)
        data.append(char((size >> (8 * i)) & 0xFF));
    data.append(value);
    if (ended)
        data.append('\0');
    return QString::fromLatin1(data.toHex().toUpper());
}

inline QByteArray classed(const QByteArray& className, const QByteArray& bytes)
{
    return char(className.size()) + className + bytes;
}

inline QByteArray imageBytes(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A template with every kind of band and object we know, and parts we do
// not know (elements, attributes, a script), which must all survive.
inline QByteArray everyKindTemplate()
{
    const QString png = propData("TPngObject", imageBytes(QSize(8, 6), "PNG"));
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="4.0" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;  ShowMessage(&#39;x&#39;);&#13;&#10;end." ReportOptions.Author="某人">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/>
  </Datasets>
  <Variables>
    <item Name=" 分类"/>
    <item Name="变量1" Value="&#39;abc&#39;"/>
  </Variables>
  <Style/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" OnBeforePrint="Page1OnBeforePrint">
    <TfrxPageHeader Name="PageHeader1" Left="0" Top="18.9" Width="718.1" Height="20">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="200" Height="20" Text="页眉 [Page#]/[TotalPages#]"/>
    </TfrxPageHeader>
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="60" Width="718.1" Height="60" Child="Child1">
      <TfrxMemoView Name="Title" Left="0" Top="8" Width="718.1" Height="30" Font.Name="SimSun" Font.Height="-24" Font.Style="1" Font.Color="255" HAlign="haCenter" VAlign="vaCenter" Frame.Typ="15" Frame.Width="2" Frame.Style="fsDash" Color="16777215" Rotation="0" WordWrap="False" Text="标题"/>
      <TfrxLineView Name="Line1" Left="0" Top="50" Width="718.1" Height="0" Frame.Width="1.5" Frame.Color="8421504" Frame.Style="fsDot"/>
    </TfrxReportTitle>
    <TfrxChild Name="Child1" Left="0" Top="130" Width="718.1" Height="40">
      <TfrxShapeView Name="Shape1" Left="0" Top="0" Width="40" Height="40" Shape="skEllipse" Color="65535"/>
      <TfrxPictureView Name="Picture1" Left="50" Top="0" Width="60" Height="40" Stretched="True" KeepAspectRatio="True" Center="True" Picture.PropData="%1" HightQuality="True"/>
      <TfrxRichView Name="Rich1" Left="120" Top="0" Width="100" Height="40" RichEdit.Text="{\rtf1 }"/>
      <TfrxCheckBoxView Name="CheckBox1" Left="230" Top="0" Width="20" Height="20" CheckStyle="csCross"/>
      <TfrxGaugeView Name="Gauge1" Left="260" Top="0" Width="40" Height="40"/>
    </TfrxChild>
    <TfrxHeader Name="Header1" Left="0" Top="180" Width="718.1" Height="24">
      <TfrxMemoView Name="Memo2" Left="0" Top="0" Width="100" Height="24" Memo.Text="车号"/>
    </TfrxHeader>
    <TfrxMasterData Name="MasterData1" Left="0" Top="220" Width="718.1" Height="80" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0">
      <TfrxMemoView Name="Memo3" Left="0" Top="0" Width="100" Height="24" Text="[frxDBDataset1.&#34;车号&#34;]">
        <Formats>
          <item FormatStr="%2.2f" Kind="fkNumeric"/>
        </Formats>
      </TfrxMemoView>
      <TfrxBarCodeView Name="BarCode1" Left="120" Top="0" Width="200" Height="60" BarType="bcCode128" Expression="&#60;frxDBDataset1.&#34;磅单编号&#34;&#62;" ShowText="True" Zoom="1"/>
      <TfrxBarcode2DView Name="QR1" Left="340" Top="0" Width="80" Height="80" BarType="bcCodeQR" Text="计量单 123"/>
    </TfrxMasterData>
    <TfrxFooter Name="Footer1" Left="0" Top="320" Width="718.1" Height="24"/>
    <TfrxGroupHeader Name="GroupHeader1" Left="0" Top="350" Width="718.1" Height="20" Condition="frxDBDataset1.&#34;车号&#34;"/>
    <TfrxReportSummary Name="ReportSummary1" Left="0" Top="380" Width="718.1" Height="30">
      <TfrxMemoView Name="Memo4" Left="0" Top="0" Width="300" Height="30" Text="打印日期：[Date] [Time]"/>
    </TfrxReportSummary>
    <TfrxPageFooter Name="PageFooter1" Left="0" Top="420" Width="718.1" Height="20">
      <TfrxMemoView Name="Memo5" Left="0" Top="0" Width="200" Height="20" Text="第[Page#]页"/>
    </TfrxPageFooter>
    <TfrxOverlay Name="Overlay1" Left="0" Top="0" Width="718.1" Height="100">
      <TfrxMemoView Name="Memo6" Left="500" Top="0" Width="200" Height="20" Font.Color="12632256" Text="样本"/>
    </TfrxOverlay>
  </TfrxReportPage>
  <TfrxDialogPage Name="DialogPage1" Width="300" Height="200"/>
</TfrxReport>
)")
        .arg(png)
        .toUtf8();
}

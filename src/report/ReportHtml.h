#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

namespace report {

// The text of a memo with AllowHTMLTags="True": the tags the format draws
// (<b>, <i>, <u>, <s>, <font color="#RRGGBB" size="points">, <sub>, <sup>,
// <br>) become formats over the plain text, &amp; &lt; &gt; &quot; &nbsp;
// their characters. Any other tag stays as it is written.
struct StyledText {
    QString text; // paragraphs separated by \n
    QList<QTextLayout::FormatRange> formats;
};
StyledText styledTextOfHtml(const QString& html, const QFont& font);

} // namespace report

#pragma once
// Elements written straight as bytes, laid out exactly as XmlDoc writes a tree: encoded GB2312, two
// spaces of indentation per depth, one element per line, an element without children closed as
// "<NAME .../>", attributes in the order they are set. Attribute texts are escaped as the tree's
// writer escapes them (&lt; &gt; &amp; &quot; and &#10; &#13; &#9;), control characters XML cannot
// carry are dropped, and what GB2312 cannot hold becomes a decimal character reference.

#include <QByteArray>
#include <QString>
#include <vector>

class XmlText
{
public:
    // Elements opened at the outermost level stand at depth; the bytes are appended to out.
    XmlText(QByteArray &out, int depth);
    XmlText(const XmlText &) = delete;
    XmlText &operator=(const XmlText &) = delete;

    void Open(const char *name);
    void Attr(const char *name, const QString &value);
    void Close(); // the innermost open element

private:
    struct Open_ {
        const char *name;
        bool hasChildren;
    };
    void Indent(int depth);
    void Escaped(const QString &value);
    QByteArray &m_out;
    int m_depth;
    std::vector<Open_> m_open;
};

// A handle on the element a writer has open, used where a tree's element would be.
struct XmlTextElem {
    XmlText *text;
    void SetAttr(const char *name, const QString &value) { text->Attr(name, value); }
    XmlTextElem AppendChild(const char *name)
    {
        text->Open(name);
        return {text};
    }
};

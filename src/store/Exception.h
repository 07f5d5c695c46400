#pragma once
// The program's exception types. Lower layers raise them with a Chinese message; the screens catch
// them and show an error box. Each type has a stable class name for the error log.

#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }
    virtual const char *className() const { return "Exception"; }

private:
    QString m_message;
};

// A statement the database refused.
class ESqlError : public Exception
{
public:
    using Exception::Exception;
    const char *className() const override { return "ESqlError"; }
};

// A file that could not be read, written, copied or replaced.
class EFileError : public Exception
{
public:
    using Exception::Exception;
    const char *className() const override { return "EFileError"; }
};

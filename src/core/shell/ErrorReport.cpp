/*
 * Turns one uncaught error into a record and that record into JSON. describe() makes the text of
 * an exception, currentStackTrace() the frames of the calling thread, and of() joins such texts
 * with the system and application parameters it reads at that moment. toJson() then nests the
 * parameter objects under the field names.
 */
#include "core/shell/ErrorReport.h"

#include "core/shell/PackageUtil.h"

#include <QCoreApplication>
#include <QStringList>
#include <QSysInfo>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#endif
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace tarnwick {

namespace {

QString typeName(const std::type_info &type)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle allocates the result with malloc when it gets no buffer, hence std::free as
    // the deleter. A status other than 0 means the name could not be read, and the raw one is
    // returned below.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && name) {
        return QString::fromUtf8(name.get());
    }
#endif
    return QString::fromUtf8(type.name());
}

QJsonObject deviceParametersNow()
{
    return QJsonObject { { QStringLiteral("os"), QSysInfo::prettyProductName() },
        { QStringLiteral("kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion() },
        { QStringLiteral("cpu"), QSysInfo::currentCpuArchitecture() },
        { QStringLiteral("qt"), QString::fromLatin1(qVersion()) } };
}

QJsonObject applicationParametersNow()
{
    // An error can be reported this early, so a null instance is an expected case, and the report
    // then has no build number.
    if (const PackageUtil *package = PackageUtil::instance()) {
        return QJsonObject { { QStringLiteral("appName"), package->appName() },
            { QStringLiteral("version"), package->version() },
            { QStringLiteral("buildNumber"), package->buildNumber() } };
    }
    // Before start-up has read the application information.
    return QJsonObject { { QStringLiteral("appName"), QCoreApplication::applicationName() },
        { QStringLiteral("version"), QCoreApplication::applicationVersion() } };
}

} // namespace

QJsonObject ErrorReport::toJson() const
{
    return QJsonObject { { QStringLiteral("error"), error }, { QStringLiteral("stackTrace"), stackTrace },
        { QStringLiteral("deviceParameters"), deviceParameters },
        { QStringLiteral("applicationParameters"), applicationParameters },
        { QStringLiteral("customParameters"), customParameters } };
}

ErrorReport ErrorReport::of(QString error, QString stackTrace)
{
    return ErrorReport { std::move(error), std::move(stackTrace), deviceParametersNow(), applicationParametersNow(), {} };
}

QString ErrorReport::describe(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so this case has to leave first. It arises
    // when std::terminate is called with no exception in flight, as when a joinable std::thread is
    // destroyed.
    if (!error) {
        return QStringLiteral("std::terminate without an exception");
    }
    try {
        // An exception_ptr cannot be inspected directly; throwing it again lets the catch clauses
        // sort it by type.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // typeid on the reference gives the thrown type and not the base: a
        // std::runtime_error("x") becomes "std::runtime_error: x".
        return typeName(typeid(e)) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
#if __has_include(<cxxabi.h>)
        // Answers only while an exception is being handled, so it has to stay inside the catch
        // block. A thrown int gives "int".
        if (const std::type_info *type = abi::__cxa_current_exception_type()) {
            return typeName(*type);
        }
#endif
    }
    return QStringLiteral("unknown exception");
}

QString ErrorReport::currentStackTrace()
{
#if __has_include(<execinfo.h>)
    void *frames[64];
    // Frames beyond the 64 innermost are cut off.
    const int count = backtrace(frames, 64);
    // The strings lie in the same malloc block as the pointer array, so one free releases
    // everything and the single entries must not be freed. It is null when the allocation failed.
    std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols) {
        return QString();
    }
    QStringList lines;
    // The first frame is this function.
    for (int i = 1; i < count; ++i) {
        lines.append(QString::fromUtf8(symbols.get()[i]));
    }
    return lines.join(QLatin1Char('\n'));
#else
    return QString();
#endif
}

} // namespace tarnwick

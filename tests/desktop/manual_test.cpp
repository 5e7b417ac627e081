// The manual pages: well-formed for man, and naming every option the programs' own usage texts
// list.

#include "desktop_test_support.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

namespace desktoptest {
namespace {

// The page as man shows it: unpacked, then formatted by groff with every warning on.
QString formattedPage(const QString& page, QString* warnings) {
    // The -c switch sends the unpacked page to standard output, so the installed file stays as it
    // is and the text arrives in unpacked.out.
    const ProgramRun unpacked = run("gzip", {"-dc", shareDir() + "/man/man1/" + page + ".1.gz"});
    EXPECT_EQ(unpacked.exitCode, 0) << page.toStdString();
    QTemporaryDir dir;
    const QString source = dir.filePath(page + ".1");
    QFile file(source);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(unpacked.out.toUtf8());
    // Closing flushes the buffered text to disk; groff is a separate process and could otherwise
    // read a cut-off page.
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    // The -P-cbou switch reaches groff's terminal driver and turns off colour escapes and the
    // overstriking used for bold and underline. The result is plain text, which the searches for
    // option names depend on.
    const ProgramRun formatted = run("groff", {"-man", "-Tutf8", "-ww", "-P-cbou", source}, env);
    EXPECT_TRUE(formatted.started) << "groff (groff-base) is missing";
    EXPECT_EQ(formatted.exitCode, 0) << page.toStdString();
    *warnings = formatted.err;
    return formatted.out;
}

// The options a usage text lists: words starting with "--", or "-o".
QStringList usageOptions(const QString& usage) {
    QStringList options;
    // An option counts only at the start of the text or after a blank, and the capture leaves out
    // both the blank and any value: " --size=N" gives "--size", while "[--size" gives nothing.
    const QRegularExpression option(R"((?:^|\s)(--[a-z][a-z-]*|-[a-z])\b)");
    for (auto it = option.globalMatch(usage); it.hasNext();) options << it.next().captured(1);
    options.removeDuplicates();
    return options;
}

struct ManualCase {
    const char* program;
};

class Manual : public ::testing::TestWithParam<ManualCase> {};

TEST_P(Manual, FormatsCleanlyAndDescribesEveryOptionOfTheUsage) {
    const QString program = GetParam().program;
    QString warnings;
    const QString page = formattedPage(program, &warnings);
    EXPECT_EQ(warnings, "") << program.toStdString();
    EXPECT_TRUE(page.contains("NAME")) << program.toStdString();
    EXPECT_TRUE(page.contains(program + " - ")) << program.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral(QUELMAR_VERSION)));
    const ProgramRun help = run(binDir() + "/" + program, {"--help"});
    ASSERT_EQ(help.exitCode, 0) << program.toStdString();
    const QStringList options = usageOptions(help.out);
    // Without this lower bound, a usage text from which no options were read would pass, because
    // the loop below would check nothing.
    EXPECT_GE(options.size(), 2);
    for (const QString& option : options)
        EXPECT_TRUE(
            page.contains(QRegularExpression("^ +" + QRegularExpression::escape(option) + "\\b",
                                             QRegularExpression::MultilineOption)))
            << program.toStdString() << ": the manual does not describe " << option.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, Manual,
                         ::testing::Values(ManualCase{"quelmar"}, ManualCase{"quelmar-render"}),
                         [](const auto& info) {
                             // GoogleTest allows no hyphen in a test name, so "quelmar-render"
                             // becomes "quelmarrender".
                             return QString(info.param.program).remove('-').toStdString();
                         });

}  // namespace
}  // namespace desktoptest

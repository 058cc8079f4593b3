// --strip: a line of Forth source as the board is sent it, comments and indentation
// gone, the text of its strings and what parses its own line untouched.
#include <gtest/gtest.h>

#include <string>

#include "despoja.h"

namespace {

// One row of the table. The lambda at the end of the instantiation turns nombre into the test's
// name, so each must be unique and hold only letters and digits.
struct Caso {
    const char* nombre;
    std::string linea;
    // Compared byte for byte, so blanks left at either end count: an unclosed string keeps its
    // trailing two.
    std::string despojada;
};

class StripTable : public ::testing::TestWithParam<Caso> {};

TEST_P(StripTable, LeavesWhatTheBoardReads) {
    const std::string& linea = GetParam().linea;
    // One byte more than the line, so even the empty line has a buffer. The filler 0x7f is in no
    // expected text: a byte counted in the result but never written shows up as a mismatch.
    std::string salida(linea.size() + 1, '\x7f');
    // The length returned, not a terminator, ends the result: "DUP \" is 5 bytes in a buffer of 6,
    // and a return of 3 leaves "DUP".
    salida.resize(despoja_linea(linea.data(), linea.size(), salida.data()));
    EXPECT_EQ(salida, GetParam().despojada);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StripTable,
    ::testing::Values(
        Caso{"Empty", "", ""}, Caso{"BlanksOnly", " \t  ", ""},
        Caso{"IndentationAndTrailingBlanks", "\t  DUP *   ", "DUP *"},
        Caso{"InnerBlanksKept", "BL WORD    x", "BL WORD    x"},
        Caso{"BackslashComment", "1 2 + \\ suma", "1 2 +"}, Caso{"BackslashAlone", "\\ todo", ""},
        Caso{"BackslashAtTheEnd", "DUP \\", "DUP"},
        Caso{"BackslashInAWordIsNoComment", "A\\B C", "A\\B C"},
        Caso{"ParenComment", ": SQ ( n -- n*n ) DUP * ;", ": SQ DUP * ;"},
        Caso{"ParenAgainstTheNextWord", "1 ( uno )2", "1 2"},
        Caso{"ParenAtTheStart", "( x ) DUP", "DUP"},
        Caso{"ParenUnclosedRunsToTheEnd", "DUP ( sin fin", "DUP"},
        Caso{"ParenInAWordIsNoComment", "(ABORT\") X", "(ABORT\") X"},
        Caso{"EmptyParen", "( ) 1", "1"}, Caso{"ParenThenBackslash", "( a ) \\ b", ""},
        Caso{"DotQuoteKept", ".\" ( no ) \\ es\" CR", ".\" ( no ) \\ es\" CR"},
        Caso{"SQuoteKeptAndCommentAfter", "S\"  dos\" ( c )", "S\"  dos\""},
        Caso{"SBackslashQuoteEscapes", "S\\\" a\\\"( b\" 2", "S\\\" a\\\"( b\" 2"},
        Caso{"CQuoteAndAbortQuote", "C\" (x)\" ABORT\" \\ no\" ( y )", "C\" (x)\" ABORT\" \\ no\""},
        Caso{"DotParenKept", ".( hola \\ ) ( c )", ".( hola \\ )"},
        Caso{"StringUnclosedKeepsItsTrailingBlanks", ".\" abierta  ", ".\" abierta  "},
        Caso{"LowerCaseStringWords", "s\" ( a )\" ( b )", "s\" ( a )\""},
        Caso{"CharTakesParenAsAName", "CHAR ( EMIT ( c )", "CHAR ( EMIT"},
        Caso{"BracketCharTakesBackslash", ": B [CHAR] \\ ; \\ c", ": B [CHAR] \\ ;"},
        Caso{"TickTakesDotQuote", "' .\" DROP ( c )", "' .\" DROP"},
        Caso{"ColonNamesParen", ": ( 1 ;", ": ( 1 ;"},
        Caso{"ParseKeepsTheRest", "CHAR ) PARSE ( a) ( b )  ", "CHAR ) PARSE ( a) ( b )  "},
        Caso{"SourceKeepsTheLine", "  T{ SOURCE NIP -> 20 }T ( c )",
             "  T{ SOURCE NIP -> 20 }T ( c )"},
        Caso{"ToInKeepsTheLine", "T{ >IN @ -> 9 }T \\ c", "T{ >IN @ -> 9 }T \\ c"},
        Caso{"ToInInACommentIsNoMatter", "1 ( >IN ) 2", "1 2"}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace

/* The primitives: their numbers, their names, the cells each takes from the data stack
 * (checked before it runs), and which are immediate (I: they act while a definition is
 * compiled). Each group is run by one module; a group begins where its first word
 * stands. A name in parentheses is the run-time part the compiler lays down. */
#ifndef FORTH_WORDS_H
#define FORTH_WORDS_H

/* The groups in ROM_ONLY are the ROM's Forth's alone: eforth.bin leaves them to
 * Forth source in firmware/lib, for the room of its dictionary. */
#ifdef IN_RAM
#define ROM_ONLY(rows)
#else
#define ROM_ONLY(rows) rows
#endif

/* clang-format off */
#define PRIMITIVES                                                                  \
    /* forth_inner.c: threads, loops, the return stack */                          \
    P(EXIT, "EXIT", 0)              /* ( -- ) ( R: nest-sys -- ) */                 \
    P(LIT, "(LIT)", 0)              /* ( -- x ) x in the next cell */               \
    P(BRANCH, "(BRANCH)", 0)        /* ( -- ) to the address in the next cell */    \
    P(ZBRANCH, "(0BRANCH)", 1)      /* ( x -- ) branches when x is 0 */             \
    P(DO_RT, "(DO)", 2)             /* ( n1 n2 -- ) ( R: -- leave n1 n2 ) */        \
    P(QDO_RT, "(?DO)", 2)           /* ( n1 n2 -- ) to the leave address if equal */ \
    P(LOOP_RT, "(LOOP)", 0)         /* ( -- ) */                                    \
    P(PLOOP_RT, "(+LOOP)", 1)       /* ( n -- ) */                                  \
    P(DOTQ_RT, "(.\")", 0)          /* ( -- ) shows the counted text after it */    \
    P(SQ_RT, "(S\")", 0)            /* ( -- c-addr u ) the counted text after it */ \
    P(CQ_RT, "(C\")", 0)            /* ( -- c-addr ) the counted text after it */   \
    P(ABORTQ_RT, "(ABORT\")", 1)    /* ( x -- ) aborts with the text if x is true */ \
    P(INCLUDE_RT, "(INCLUDE)", 0)   /* ( -- ) asks for the file named after it */   \
    P(REQUIRE_RT, "(REQUIRE)", 0)   /* ( -- ) the same unless it was asked for */   \
    P(DOES_RT, "(DOES>)", 0)        /* ( -- ) ( R: nest-sys -- ) */                 \
    P(INTERPRET, "(INTERPRET)", 0)  /* ( i*x -- j*x ) the source to its end */      \
    P(EVALUATED, "(EVALUATED)", 0)  /* ( -- ) ( R: source -- ) back to it */        \
    P(EXECUTE, "EXECUTE", 1)        /* ( i*x xt -- j*x ) */                         \
    P(EVALUATE, "EVALUATE", 2)      /* ( i*x c-addr u -- j*x ) */                   \
    P(TOR, ">R", 1)                 /* ( x -- ) ( R: -- x ) */                      \
    P(RFROM, "R>", 0)               /* ( -- x ) ( R: x -- ) */                      \
    P(RFETCH, "R@", 0)              /* ( -- x ) ( R: x -- x ) */                    \
    P(TWOTOR, "2>R", 2)             /* ( x1 x2 -- ) ( R: -- x1 x2 ) */              \
    P(TWORFROM, "2R>", 0)           /* ( -- x1 x2 ) ( R: x1 x2 -- ) */              \
    P(TWORFETCH, "2R@", 0)          /* ( -- x1 x2 ) ( R: x1 x2 -- x1 x2 ) */        \
    P(I, "I", 0)                    /* ( -- n ) the loop's index */                 \
    P(J, "J", 0)                    /* ( -- n ) the outer loop's index */           \
    P(LEAVE, "LEAVE", 0)            /* ( -- ) ( R: loop-sys -- ) past the loop */   \
    P(UNLOOP, "UNLOOP", 0)          /* ( -- ) ( R: loop-sys -- ) */                 \
    /* forth_data.c: the data stack and memory */                                  \
    P(DUP, "DUP", 1)                /* ( x -- x x ) */                              \
    P(DROP, "DROP", 1)              /* ( x -- ) */                                  \
    P(SWAP, "SWAP", 2)              /* ( x1 x2 -- x2 x1 ) */                        \
    P(OVER, "OVER", 2)              /* ( x1 x2 -- x1 x2 x1 ) */                     \
    P(ROT, "ROT", 3)                /* ( x1 x2 x3 -- x2 x3 x1 ) */                  \
    P(MROT, "-ROT", 3)              /* ( x1 x2 x3 -- x3 x1 x2 ) */                  \
    P(NIP, "NIP", 2)                /* ( x1 x2 -- x2 ) */                           \
    P(TUCK, "TUCK", 2)              /* ( x1 x2 -- x2 x1 x2 ) */                     \
    P(QDUP, "?DUP", 1)              /* ( x -- 0 | x x ) */                          \
    P(TWODUP, "2DUP", 2)            /* ( x1 x2 -- x1 x2 x1 x2 ) */                  \
    P(TWODROP, "2DROP", 2)          /* ( x1 x2 -- ) */                              \
    P(TWOSWAP, "2SWAP", 4)          /* ( x1 x2 x3 x4 -- x3 x4 x1 x2 ) */            \
    P(TWOOVER, "2OVER", 4)          /* ( x1 x2 x3 x4 -- x1 x2 x3 x4 x1 x2 ) */      \
    P(PICK, "PICK", 1)              /* ( xu ... x0 u -- xu ... x0 xu ) */           \
    P(ROLL, "ROLL", 1)              /* ( xu xu-1 ... x0 u -- xu-1 ... x0 xu ) */    \
    P(DEPTH, "DEPTH", 0)            /* ( -- +n ) */                                 \
    P(FETCH, "@", 1)                /* ( a-addr -- x ) */                           \
    P(STORE, "!", 2)                /* ( x a-addr -- ) */                           \
    P(CFETCH, "C@", 1)              /* ( c-addr -- char ) */                        \
    P(CSTORE, "C!", 2)              /* ( char c-addr -- ) */                        \
    P(PLUSSTORE, "+!", 2)           /* ( n a-addr -- ) */                           \
    P(TWOFETCH, "2@", 1)            /* ( a-addr -- x1 x2 ) x2 at a-addr */          \
    P(TWOSTORE, "2!", 3)            /* ( x1 x2 a-addr -- ) */                       \
    P(CELLS, "CELLS", 1)            /* ( n1 -- n2 ) */                              \
    P(CELLPLUS, "CELL+", 1)         /* ( a-addr1 -- a-addr2 ) */                    \
    P(CHARS, "CHARS", 1)            /* ( n1 -- n2 ) */                              \
    P(CHARPLUS, "CHAR+", 1)         /* ( c-addr1 -- c-addr2 ) */                    \
    P(ALIGNED, "ALIGNED", 1)        /* ( addr -- a-addr ) every address is */       \
    P(COUNT, "COUNT", 1)            /* ( c-addr1 -- c-addr2 u ) */                  \
    P(FILL, "FILL", 3)              /* ( c-addr u char -- ) */                      \
    P(ERASE, "ERASE", 2)            /* ( addr u -- ) */                             \
    P(MOVE, "MOVE", 3)              /* ( addr1 addr2 u -- ) */                      \
    /* forth_arith.c: arithmetic, logic, comparisons */                            \
    P(PLUS, "+", 2)                 /* ( n1 n2 -- n3 ) */                           \
    P(MINUS, "-", 2)                /* ( n1 n2 -- n3 ) */                           \
    P(STAR, "*", 2)                 /* ( n1 n2 -- n3 ) */                           \
    P(SLASH, "/", 2)                /* ( n1 n2 -- n3 ) floored */                   \
    P(MOD, "MOD", 2)                /* ( n1 n2 -- n3 ) */                           \
    P(SLASHMOD, "/MOD", 2)          /* ( n1 n2 -- n3 n4 ) */                        \
    P(STARSLASH, "*/", 3)           /* ( n1 n2 n3 -- n4 ) through a double */       \
    P(STARSLASHMOD, "*/MOD", 3)     /* ( n1 n2 n3 -- n4 n5 ) */                     \
    P(UMSTAR, "UM*", 2)             /* ( u1 u2 -- ud ) */                           \
    P(MSTAR, "M*", 2)               /* ( n1 n2 -- d ) */                            \
    P(UMSLASHMOD, "UM/MOD", 3)      /* ( ud u1 -- u2 u3 ) */                        \
    P(FMSLASHMOD, "FM/MOD", 3)      /* ( d n1 -- n2 n3 ) floored */                 \
    P(SMSLASHREM, "SM/REM", 3)      /* ( d n1 -- n2 n3 ) symmetric */               \
    P(STOD, "S>D", 1)               /* ( n -- d ) */                                \
    P(NEGATE, "NEGATE", 1)          /* ( n1 -- n2 ) */                              \
    P(ABS, "ABS", 1)                /* ( n -- u ) */                                \
    P(MIN, "MIN", 2)                /* ( n1 n2 -- n3 ) */                           \
    P(MAX, "MAX", 2)                /* ( n1 n2 -- n3 ) */                           \
    P(ONEPLUS, "1+", 1)             /* ( n1 -- n2 ) */                              \
    P(ONEMINUS, "1-", 1)            /* ( n1 -- n2 ) */                              \
    P(TWOSTAR, "2*", 1)             /* ( x1 -- x2 ) */                              \
    P(TWOSLASH, "2/", 1)            /* ( x1 -- x2 ) the sign kept */                \
    P(AND, "AND", 2)                /* ( x1 x2 -- x3 ) */                           \
    P(OR, "OR", 2)                  /* ( x1 x2 -- x3 ) */                           \
    P(XOR, "XOR", 2)                /* ( x1 x2 -- x3 ) */                           \
    P(INVERT, "INVERT", 1)          /* ( x1 -- x2 ) */                              \
    P(LSHIFT, "LSHIFT", 2)          /* ( x1 u -- x2 ) */                            \
    P(RSHIFT, "RSHIFT", 2)          /* ( x1 u -- x2 ) zeros come in */              \
    P(EQUAL, "=", 2)                /* ( x1 x2 -- flag ) */                         \
    P(NOTEQUAL, "<>", 2)            /* ( x1 x2 -- flag ) */                         \
    P(LESS, "<", 2)                 /* ( n1 n2 -- flag ) */                         \
    P(GREATER, ">", 2)              /* ( n1 n2 -- flag ) */                         \
    P(ULESS, "U<", 2)               /* ( u1 u2 -- flag ) */                         \
    P(UGREATER, "U>", 2)            /* ( u1 u2 -- flag ) */                         \
    P(ZEQUAL, "0=", 1)              /* ( x -- flag ) */                             \
    P(ZLESS, "0<", 1)               /* ( n -- flag ) */                             \
    P(ZGREATER, "0>", 1)            /* ( n -- flag ) */                             \
    P(ZNOTEQUAL, "0<>", 1)          /* ( x -- flag ) */                             \
    P(WITHIN, "WITHIN", 3)          /* ( n1 n2 n3 -- flag ) n2 <= n1 < n3, wrapping */ \
    P(TRUE, "TRUE", 0)              /* ( -- true ) */                               \
    P(FALSE, "FALSE", 0)            /* ( -- false ) */                              \
    /* forth_io.c: output, pictured numbers, the board */                          \
    P(EMIT, "EMIT", 1)              /* ( char -- ) */                               \
    P(CR, "CR", 0)                  /* ( -- ) CR LF */                              \
    P(SPACE, "SPACE", 0)            /* ( -- ) */                                    \
    P(SPACES, "SPACES", 1)          /* ( n -- ) */                                  \
    P(BL, "BL", 0)                  /* ( -- char ) */                               \
    P(TYPE, "TYPE", 2)              /* ( c-addr u -- ) */                           \
    P(DOT, ".", 1)                  /* ( n -- ) signed in any base */               \
    P(UDOT, "U.", 1)                /* ( u -- ) */                                  \
    P(DOTR, ".R", 2)                /* ( n1 n2 -- ) right in n2 columns */          \
    P(UDOTR, "U.R", 2)              /* ( u n -- ) */                                \
    P(DOTS, ".S", 0)                /* ( -- ) the stack, its top last */            \
    P(QUESTION, "?", 1)             /* ( a-addr -- ) */                             \
    P(DUMP, "DUMP", 2)              /* ( addr u -- ) in hex, 16 bytes a row */      \
    P(LESSNUM, "<#", 0)             /* ( -- ) */                                    \
    P(NUM, "#", 2)                  /* ( ud1 -- ud2 ) */                            \
    P(NUMS, "#S", 2)                /* ( ud1 -- 0 0 ) */                            \
    P(NUMGREATER, "#>", 2)          /* ( xd -- c-addr u ) */                        \
    P(HOLD, "HOLD", 1)              /* ( char -- ) */                               \
    P(HOLDS, "HOLDS", 2)            /* ( c-addr u -- ) */                           \
    P(SIGN, "SIGN", 1)              /* ( n -- ) */                                  \
    P(BASE, "BASE", 0)              /* ( -- a-addr ) */                             \
    P(HEX, "HEX", 0)                /* ( -- ) */                                    \
    P(DECIMAL, "DECIMAL", 0)        /* ( -- ) */                                    \
    P(PAD, "PAD", 0)                /* ( -- c-addr ) */                             \
    P(KEY, "KEY", 0)                /* ( -- char ) */                               \
    P(KEYQ, "KEY?", 0)              /* ( -- flag ) */                               \
    P(MS, "MS", 1)                  /* ( u -- ) */                                  \
    P(ENVIRONMENTQ, "ENVIRONMENT?", 2) /* ( c-addr u -- false | i*x true ) */       \
    P(WORDS, "WORDS", 0)            /* ( -- ) */                                    \
    P(INCLUDED, "INCLUDED", 2)      /* ( c-addr u -- ) the PC sends the file */     \
    P(REQUIRED, "REQUIRED", 2)      /* ( c-addr u -- ) unless it was asked for */   \
    I(INCLUDE, "INCLUDE", 0)        /* ( "name" -- ) */                             \
    I(REQUIRE, "REQUIRE", 0)        /* ( "name" -- ) */                             \
    P(UPLOAD, "UPLOAD", 2)          /* ( addr u -- ) the PC saves the bytes */      \
    P(BYE, "BYE", 0)                /* ( -- ) the PC's terminal ends */             \
    P(COLD, "COLD", 0)              /* ( -- ) the Forth starts afresh */            \
    /* forth_source.c: the input source */                                         \
    P(SOURCE, "SOURCE", 0)          /* ( -- c-addr u ) */                           \
    P(TOIN, ">IN", 0)               /* ( -- a-addr ) */                             \
    P(SOURCEID, "SOURCE-ID", 0)     /* ( -- 0 | -1 ) */                             \
    P(REFILL, "REFILL", 0)          /* ( -- flag ) the next line from the PC */     \
    P(ACCEPT, "ACCEPT", 2)          /* ( c-addr +n1 -- +n2 ) */                     \
    P(WORD, "WORD", 1)              /* ( char "<chars>ccc<char>" -- c-addr ) */     \
    P(PARSE, "PARSE", 1)            /* ( char "ccc<char>" -- c-addr u ) */          \
    P(PARSENAME, "PARSE-NAME", 0)   /* ( "<spaces>name<space>" -- c-addr u ) */     \
    P(FIND, "FIND", 1)              /* ( c-addr -- c-addr 0 | xt 1 | xt -1 ) */     \
    P(TONUMBER, ">NUMBER", 4)       /* ( ud1 c-addr1 u1 -- ud2 c-addr2 u2 ) */      \
    P(TICK, "'", 0)                 /* ( "name" -- xt ) */                          \
    P(CHAR, "CHAR", 0)              /* ( "name" -- char ) */                        \
    P(QUIT, "QUIT", 0)              /* ( -- ) ( R: i*x -- ) */                      \
    P(ABORT, "ABORT", 0)            /* ( i*x -- ) ( R: j*x -- ) */                  \
    I(PAREN, "(", 0)                /* ( "ccc)" -- ) */                             \
    I(BACKSLASH, "\\", 0)           /* ( "ccc" -- ) the rest of the line */         \
    I(DOTPAREN, ".(", 0)            /* ( "ccc)" -- ) shows it */                    \
    /* forth_compile.c: the dictionary and the compiler */                          \
    P(HERE, "HERE", 0)              /* ( -- addr ) */                               \
    P(ALLOT, "ALLOT", 1)            /* ( n -- ) a negative n gives space back */    \
    P(COMMA, ",", 1)                /* ( x -- ) */                                  \
    P(CCOMMA, "C,", 1)              /* ( char -- ) */                               \
    P(ALIGN, "ALIGN", 0)            /* ( -- ) */                                    \
    P(UNUSED, "UNUSED", 0)          /* ( -- u ) */                                  \
    P(COMPILECOMMA, "COMPILE,", 1)  /* ( xt -- ) */                                 \
    P(STATE, "STATE", 0)            /* ( -- a-addr ) */                             \
    P(RBRACKET, "]", 0)             /* ( -- ) compiling */                          \
    P(COLON, ":", 0)                /* ( "name" -- colon-sys ) */                   \
    P(NONAME, ":NONAME", 0)         /* ( -- xt colon-sys ) */                       \
    P(CREATE, "CREATE", 0)          /* ( "name" -- ) */                             \
    P(VARIABLE, "VARIABLE", 0)      /* ( "name" -- ) */                             \
    P(CONSTANT, "CONSTANT", 1)      /* ( x "name" -- ) */                           \
    P(VALUE, "VALUE", 1)            /* ( x "name" -- ) */                           \
    P(DEFER, "DEFER", 0)            /* ( "name" -- ) */                             \
    P(BUFFER, "BUFFER:", 1)         /* ( u "name" -- ) */                           \
    P(DEFERFETCH, "DEFER@", 1)      /* ( xt1 -- xt2 ) */                            \
    P(DEFERSTORE, "DEFER!", 2)      /* ( xt2 xt1 -- ) */                            \
    P(TOBODY, ">BODY", 1)           /* ( xt -- a-addr ) */                          \
    P(IMMEDIATE, "IMMEDIATE", 0)    /* ( -- ) */                                    \
    P(FORGET, "FORGET", 0)          /* ( "name" -- ) that word and all after it */  \
    I(SEMICOLON, ";", 0)            /* ( colon-sys -- ) */                          \
    I(IF, "IF", 0)                  /* C: ( -- orig ) */                            \
    I(ELSE, "ELSE", 0)              /* C: ( orig1 -- orig2 ) */                     \
    I(THEN, "THEN", 0)              /* C: ( orig -- ) */                            \
    I(BEGIN, "BEGIN", 0)            /* C: ( -- dest ) */                            \
    I(UNTIL, "UNTIL", 0)            /* C: ( dest -- ) */                            \
    I(AGAIN, "AGAIN", 0)            /* C: ( dest -- ) */                            \
    I(WHILE, "WHILE", 0)            /* C: ( dest -- orig dest ) */                  \
    I(REPEAT, "REPEAT", 0)          /* C: ( orig dest -- ) */                       \
    I(DO, "DO", 0)                  /* C: ( -- do-sys ) */                          \
    I(QDO, "?DO", 0)                /* C: ( -- do-sys ) */                          \
    I(LOOP, "LOOP", 0)              /* C: ( do-sys -- ) */                          \
    I(PLUSLOOP, "+LOOP", 0)         /* C: ( do-sys -- ) */                          \
    I(CASE, "CASE", 0)              /* C: ( -- case-sys ) */                        \
    I(OF, "OF", 0)                  /* C: ( -- of-sys ) run: ( x1 x2 -- | x1 ) */   \
    I(ENDOF, "ENDOF", 0)            /* C: ( case-sys1 of-sys -- case-sys2 ) */      \
    I(ENDCASE, "ENDCASE", 0)        /* C: ( case-sys -- ) run: ( x -- ) */        \
    I(RECURSE, "RECURSE", 0)        /* ( -- ) */                                    \
    I(DOES, "DOES>", 0)             /* ( -- ) */                                    \
    I(LITERAL, "LITERAL", 1)        /* C: ( x -- ) run: ( -- x ) */                 \
    I(LBRACKET, "[", 0)             /* ( -- ) interpreting */                       \
    I(BRACKETTICK, "[']", 0)        /* C: ( "name" -- ) run: ( -- xt ) */           \
    I(BRACKETCHAR, "[CHAR]", 0)     /* C: ( "name" -- ) run: ( -- char ) */         \
    I(POSTPONE, "POSTPONE", 0)      /* ( "name" -- ) */                             \
    I(TO, "TO", 0)                  /* ( x "name" -- ) */                           \
    I(IS, "IS", 0)                  /* ( xt "name" -- ) */                          \
    I(ACTIONOF, "ACTION-OF", 0)     /* ( "name" -- xt ) */                          \
    I(DOTQUOTE, ".\"", 0)           /* ( "ccc<quote>" -- ) */                       \
    I(SQUOTE, "S\"", 0)             /* ( "ccc<quote>" -- c-addr u ) */              \
    I(SBACKQUOTE, "S\\\"", 0)       /* ( "ccc<quote>" -- c-addr u ) with escapes */ \
    I(CQUOTE, "C\"", 0)             /* ( "ccc<quote>" -- c-addr ) */                \
    I(ABORTQUOTE, "ABORT\"", 0)     /* ( "ccc<quote>" -- ) run: ( x -- ) */        \
    /* forth_ports.c: the SFRs (80-FF) and their bits (80-FF) */                    \
    P(SFRFETCH, "SFR@", 1)          /* ( addr -- char ) */                          \
    P(SFRSTORE, "SFR!", 2)          /* ( char addr -- ) */                          \
    P(SETB, "SETB", 1)              /* ( bit -- ) P1 3 + SETB: P1.3 high */         \
    P(CLRB, "CLRB", 1)              /* ( bit -- ) */                                \
    P(BITFETCH, "BIT@", 1)          /* ( bit -- flag ) */                           \
    P(P0, "P0", 0)                  /* ( -- addr ) 80, its bits 80-87 */            \
    P(P1, "P1", 0)                  /* ( -- addr ) 90 */                            \
    P(P2, "P2", 0)                  /* ( -- addr ) A0 */                            \
    P(P3, "P3", 0)                  /* ( -- addr ) B0 */    \
    /* forth_except.c: CATCH and THROW */                                      \
    P(CATCH, "CATCH", 1)            /* ( i*x xt -- j*x 0 | i*x n ) */               \
    P(CATCHED, "(CATCHED)", 0)      /* ( -- 0 ) ( R: frame -- ) the xt returned */  \
    P(THROW, "THROW", 1)            /* ( k*x n -- k*x | i*x n ) */                  \
    /* forth_cond.c: conditional compilation */                                 \
    I(BRACKETIF, "[IF]", 1)         /* ( flag -- ) */                               \
    I(BRACKETELSE, "[ELSE]", 0)     /* ( -- ) */                                    \
    I(BRACKETTHEN, "[THEN]", 0)     /* ( -- ) */                                    \
    I(DEFINED, "[DEFINED]", 0)      /* ( "name" -- flag ) */                        \
    I(UNDEFINED, "[UNDEFINED]", 0)  /* ( "name" -- flag ) */                        \
    ROM_ONLY(                                                                   \
    /* forth_double.c: double cells */                                          \
    P(DPLUS, "D+", 4)               /* ( d1 d2 -- d3 ) */                           \
    P(DMINUS, "D-", 4)              /* ( d1 d2 -- d3 ) */                           \
    P(DEQUAL, "D=", 4)              /* ( xd1 xd2 -- flag ) */                       \
    P(DLESS, "D<", 4)               /* ( d1 d2 -- flag ) */                         \
    P(DULESS, "DU<", 4)             /* ( ud1 ud2 -- flag ) */                       \
    P(DMAX, "DMAX", 4)              /* ( d1 d2 -- d3 ) */                           \
    P(DMIN, "DMIN", 4)              /* ( d1 d2 -- d3 ) */                           \
    P(DZEQUAL, "D0=", 2)            /* ( xd -- flag ) */                            \
    P(DZLESS, "D0<", 2)             /* ( d -- flag ) */                             \
    P(DNEGATE, "DNEGATE", 2)        /* ( d1 -- d2 ) */                              \
    P(DABS, "DABS", 2)              /* ( d -- ud ) */                               \
    P(DTWOSTAR, "D2*", 2)           /* ( xd1 -- xd2 ) */                            \
    P(DTWOSLASH, "D2/", 2)          /* ( xd1 -- xd2 ) the sign kept */              \
    P(DTOS, "D>S", 2)               /* ( d -- n ) */                                \
    P(MPLUS, "M+", 3)               /* ( d1 n -- d2 ) */                            \
    P(MSTARSLASH, "M*/", 4)         /* ( d1 n1 +n2 -- d2 ) floored, through 48 bits */ \
    P(DDOT, "D.", 2)                /* ( d -- ) */                                  \
    P(DDOTR, "D.R", 3)              /* ( d n -- ) right in n columns */             \
    P(TWOROT, "2ROT", 6)            /* ( x1 x2 x3 x4 x5 x6 -- x3 x4 x5 x6 x1 x2 ) */ \
    P(TWOCONSTANT, "2CONSTANT", 2)  /* ( x1 x2 "name" -- ) */                       \
    P(TWOVALUE, "2VALUE", 2)        /* ( x1 x2 "name" -- ) TO changes it */         \
    P(TWOVARIABLE, "2VARIABLE", 0)  /* ( "name" -- ) */                             \
    I(TWOLITERAL, "2LITERAL", 2)    /* C: ( x1 x2 -- ) run: ( -- x1 x2 ) */         \
    /* forth_string.c: strings */                                               \
    P(SLASHSTRING, "/STRING", 3)    /* ( c-addr1 u1 n -- c-addr2 u2 ) */            \
    P(DTRAILING, "-TRAILING", 2)    /* ( c-addr u1 -- c-addr u2 ) */                \
    P(BLANK, "BLANK", 2)            /* ( c-addr u -- ) */                           \
    P(CMOVE, "CMOVE", 3)            /* ( c-addr1 c-addr2 u -- ) from the start */   \
    P(CMOVEUP, "CMOVE>", 3)         /* ( c-addr1 c-addr2 u -- ) from the end */     \
    P(COMPARE, "COMPARE", 4)        /* ( c-addr1 u1 c-addr2 u2 -- n ) */            \
    P(SEARCH, "SEARCH", 4)          /* ( c-addr1 u1 c-addr2 u2 -- c-addr3 u3 flag ) */ \
    I(SLITERAL, "SLITERAL", 2)      /* C: ( c-addr u -- ) run: ( -- c-addr u ) */   \
    P(REPLACES, "REPLACES", 4)      /* ( c-addr1 u1 c-addr2 u2 -- ) text, name */   \
    P(SUBSTITUTE, "SUBSTITUTE", 4)  /* ( c-addr1 u1 c-addr2 u2 -- c-addr2 u3 n ) */ \
    P(UNESCAPE, "UNESCAPE", 3)      /* ( c-addr1 u1 c-addr2 -- c-addr2 u2 ) */      \
    /* forth_tools.c: the control stack, SEE, structures, the screen */          \
    I(AHEAD, "AHEAD", 0)            /* C: ( -- orig ) */                            \
    P(CSPICK, "CS-PICK", 1)         /* C: ( x*u -- x*u xu ) ( S: u -- ) */          \
    P(CSROLL, "CS-ROLL", 1)         /* C: ( xu x*u -- x*u xu ) ( S: u -- ) */       \
    P(NTOR, "N>R", 1)               /* ( i*n +n -- ) ( R: -- i*n +n ) */            \
    P(NRFROM, "NR>", 0)             /* ( -- i*n +n ) ( R: i*n +n -- ) */            \
    P(SYNONYM, "SYNONYM", 0)        /* ( "new" "old" -- ) */                        \
    P(SEE, "SEE", 0)                /* ( "name" -- ) the word as it was compiled */ \
    I(BRACKETCOMPILE, "[COMPILE]", 0) /* ( "name" -- ) */                           \
    P(SAVEINPUT, "SAVE-INPUT", 0)   /* ( -- x1 x2 x3 x4 4 ) */                      \
    P(RESTOREINPUT, "RESTORE-INPUT", 1) /* ( x1 x2 x3 x4 4 -- flag ) */             \
    P(BEGINSTRUCTURE, "BEGIN-STRUCTURE", 0) /* ( "name" -- addr 0 ) */              \
    P(ENDSTRUCTURE, "END-STRUCTURE", 2) /* ( addr n -- ) */                         \
    P(PLUSFIELD, "+FIELD", 2)       /* ( n1 n2 "name" -- n3 ) */                    \
    P(FIELD, "FIELD:", 1)           /* ( n1 "name" -- n2 ) a cell */                \
    P(CFIELD, "CFIELD:", 1)         /* ( n1 "name" -- n2 ) a character */           \
    P(ATXY, "AT-XY", 2)             /* ( u1 u2 -- ) column, row, from 0 */          \
    P(PAGE, "PAGE", 0)              /* ( -- ) */ \
    /* forth_locals.c: locals and the heap */                                   \
    I(BRACECOLON, "{:", 0)          /* ( "args | vals -- outs :}" -- ) */           \
    P(PARENLOCAL, "(LOCAL)", 2)     /* ( c-addr u -- ) compiling: one more local */ \
    I(LOCALSBAR, "LOCALS|", 0)      /* ( "name ... |" -- ) the first name on top */ \
    P(LOCALS_RT, "(LOCALS)", 0)     /* ( x*args -- ) ( R: -- frame ) names after it */ \
    P(UNLOCALS, "(UNLOCALS)", 0)    /* ( -- ) ( R: frame -- ) at the word's exit */ \
    P(LOCALFETCH, "(LOCAL@)", 0)    /* ( -- x ) the local in the next cell */       \
    P(LOCALSTORE, "(LOCAL!)", 1)    /* ( x -- ) */                                  \
    I(LOCALNAME, "(LOCALNAME)", 0)  /* ( -- ) compiles the local found */           \
    P(ALLOCATE, "ALLOCATE", 1)      /* ( u -- a-addr ior ) */                       \
    P(FREE, "FREE", 1)              /* ( a-addr -- ior ) */                         \
    P(RESIZE, "RESIZE", 2)          /* ( a-addr1 u -- a-addr2 ior ) */              \
    )
/* clang-format on */

#define P(id, name, cells) P_##id,
#define I(id, name, cells) P_##id,
enum { PRIMITIVES PRIMITIVE_COUNT };
#undef P
#undef I

/* Where each module's group begins. */
#define FIRST_DATA P_DUP
#define FIRST_ARITHMETIC P_PLUS
#define FIRST_IO P_EMIT
#define FIRST_SOURCE P_SOURCE
#define FIRST_COMPILER P_HERE
#define FIRST_PORTS P_SFRFETCH
#define FIRST_EXCEPT P_CATCH
#define FIRST_COND P_BRACKETIF
#ifndef IN_RAM
#define FIRST_DOUBLE P_DPLUS
#define FIRST_STRING P_SLASHSTRING
#define FIRST_TOOLS P_AHEAD
#define FIRST_LOCALS P_BRACECOLON
#endif

/* A primitive's byte in the table of what it takes: the bytes of its cells, and
 * immediacy. */
#define TAKES_MASK 0x1F
#define TAKES_IMMEDIATE 0x80

#endif

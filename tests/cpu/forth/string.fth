\ string.fth: the string words: /STRING -TRAILING BLANK CMOVE CMOVE> COMPARE SEARCH
\ SLITERAL, and the substitutions: REPLACES SUBSTITUTE UNESCAPE.
\ The RAM's Forth takes these words from its library: REQUIRE lib/string.fth first.
REQUIRE tester.fth
CREATE ST-BUF 40 ALLOT
: ST-ABC S" abcdef" ;
T{ ST-ABC 2 /STRING S" cdef" S= -> TRUE }T
T{ ST-ABC 6 /STRING NIP -> 0 }T
T{ ST-ABC 0 /STRING S" abcdef" S= -> TRUE }T
T{ ST-ABC 2 /STRING -2 /STRING S" abcdef" S= -> TRUE }T
T{ S" ab   " -TRAILING S" ab" S= -> TRUE }T
T{ S" ab" -TRAILING S" ab" S= -> TRUE }T
T{ S"     " -TRAILING NIP -> 0 }T
T{ S" " -TRAILING NIP -> 0 }T
T{ S"  a b " -TRAILING S"  a b" S= -> TRUE }T
T{ ST-BUF 5 CHAR x FILL ST-BUF 1+ 3 BLANK ST-BUF 5 S" x   x" S= -> TRUE }T
T{ ST-BUF 0 BLANK ST-BUF C@ -> CHAR x }T
\ CMOVE goes from the start: a move up by one repeats the first character; CMOVE>
\ from the end: a move down by one repeats the last.
: ST-FILL ( -- ) S" 12345" ST-BUF SWAP CMOVE ;
T{ ST-FILL ST-BUF ST-BUF 1+ 4 CMOVE ST-BUF 5 S" 11111" S= -> TRUE }T
T{ ST-FILL ST-BUF 1+ ST-BUF 4 CMOVE ST-BUF 5 S" 23455" S= -> TRUE }T
T{ ST-FILL ST-BUF 1+ ST-BUF 4 CMOVE> ST-BUF 5 S" 55555" S= -> TRUE }T
T{ ST-FILL ST-BUF ST-BUF 1+ 4 CMOVE> ST-BUF 5 S" 11234" S= -> TRUE }T
T{ ST-FILL ST-BUF ST-BUF 2 + 0 CMOVE ST-BUF 5 S" 12345" S= -> TRUE }T
T{ S" abc" S" abc" COMPARE -> 0 }T
T{ S" abc" S" abd" COMPARE -> -1 }T
T{ S" abd" S" abc" COMPARE -> 1 }T
T{ S" ab" S" abc" COMPARE -> -1 }T
T{ S" abc" S" ab" COMPARE -> 1 }T
T{ S" " S" " COMPARE -> 0 }T
T{ S" " S" a" COMPARE -> -1 }T
T{ S" a" S" " COMPARE -> 1 }T
T{ S" B" S" a" COMPARE -> -1 }T
T{ S" a" S" ~" COMPARE -> -1 }T
T{ ST-ABC S" cd" SEARCH >R S" cdef" S= R> -> TRUE TRUE }T
T{ ST-ABC S" ab" SEARCH >R S" abcdef" S= R> -> TRUE TRUE }T
T{ ST-ABC S" ef" SEARCH >R S" ef" S= R> -> TRUE TRUE }T
T{ ST-ABC S" eg" SEARCH >R S" abcdef" S= R> -> TRUE FALSE }T
T{ ST-ABC S" " SEARCH >R S" abcdef" S= R> -> TRUE TRUE }T
T{ ST-ABC S" abcdefg" SEARCH >R S" abcdef" S= R> -> TRUE FALSE }T
: ST-AAB S" aab" ;
T{ ST-AAB S" ab" SEARCH >R S" ab" S= R> -> TRUE TRUE }T
T{ S" " S" a" SEARCH >R 2DROP R> -> FALSE }T
: ST-SL [ ST-ABC ] SLITERAL ;
T{ ST-SL S" abcdef" S= -> TRUE }T
T{ ST-SL DROP ST-ABC DROP = -> FALSE }T
\ SUBSTITUTE: %name% is the text given for name (the newest, whatever the case), %%
\ a %; a name not given and a % without its pair are kept; n counts the substitutions.
CREATE ST-OUT 40 ALLOT
S" red" S" colour" REPLACES
S" tea" S" drink" REPLACES
: ST-SUB ( c-addr u -- c-addr2 u2 n ) ST-OUT 40 SUBSTITUTE ;
T{ S" a %colour% cup" ST-SUB >R S" a red cup" S= R> -> TRUE 1 }T
T{ S" %drink%, %drink%!" ST-SUB >R S" tea, tea!" S= R> -> TRUE 2 }T
T{ S" 100%%" ST-SUB >R S" 100%" S= R> -> TRUE 0 }T
T{ S" %nobody% here" ST-SUB >R S" %nobody% here" S= R> -> TRUE 0 }T
T{ S" 50% off" ST-SUB >R S" 50% off" S= R> -> TRUE 0 }T
T{ S" " ST-SUB >R NIP R> -> 0 0 }T
S" green" S" colour" REPLACES
T{ S" %colour%" ST-SUB >R S" green" S= R> -> TRUE 1 }T
T{ S" %COLOUR%" ST-SUB >R S" green" S= R> -> TRUE 1 }T
T{ S" %colour% %colour% %colour%" ST-OUT 10 SUBSTITUTE NIP NIP 0< -> TRUE }T
T{ S" 5% of 10%" ST-OUT UNESCAPE S" 5%% of 10%%" S= -> TRUE }T
T{ S" none" ST-OUT UNESCAPE S" none" S= -> TRUE }T
T{ S" 5% of 10%" ST-OUT UNESCAPE ST-BUF 40 SUBSTITUTE >R S" 5% of 10%" S= R> -> TRUE 0 }T
RESUMEN

\ source.fth: the input source and its parsing words: SOURCE and >IN (a line read
\ again), WORD past leading delimiters, PARSE, FIND, EVALUATE nested, REFILL and
\ ACCEPT reading the lines that follow.
REQUIRE tester.fth
T{ SOURCE DROP C@ -> 'T' }T
T{ >IN @ -> 9 }T
T{ SOURCE-ID -> 0 }T
VARIABLE SCANS
VARIABLE SAVED
: MARK ( -- ) >IN @ SAVED ! ;
: RESCAN? ( -- ) SCANS @ IF 0 SCANS ! SAVED @ >IN ! THEN ;
T{ 1 SCANS ! MARK 345 RESCAN? -> 345 345 }T
T{ BL WORD    spaced COUNT S" spaced" S= -> TRUE }T
T{ CHAR , WORD ,,,abc, COUNT S" abc" S= -> TRUE }T
T{ CHAR " WORD abc" COUNT S" abc" S= -> TRUE }T
T{ BL WORD X C@ -> 1 }T
: GW0 BL WORD C@ ;
T{ S" GW0" EVALUATE -> 0 }T
T{ S" GW0    " EVALUATE -> 0 }T
T{ CHAR ) PARSE abc) S" abc" S= -> TRUE }T
T{ CHAR ) PARSE ) NIP -> 0 }T
T{ PARSE-NAME   abcd S" abcd" S= -> TRUE }T
T{ S" PARSE-NAME" EVALUATE NIP -> 0 }T
: GF1 C" DUP" ;
: GF2 C" IF" ;
: GF3 C" NOSUCHWORD" ;
: GF4 C" dup" ;
T{ GF1 FIND -> ' DUP -1 }T
T{ GF2 FIND NIP -> 1 }T
T{ GF3 FIND -> GF3 0 }T
T{ GF4 FIND -> ' DUP -1 }T
T{ BL WORD GF1 FIND -> ' GF1 -1 }T
T{ S" 1 2 +" EVALUATE -> 3 }T
T{ S" : GE1 123 ;" EVALUATE GE1 -> 123 }T
: GE-IN S" 10 20 +" ;
: GE-OUT S" GE-IN EVALUATE 1+" ;
T{ GE-OUT EVALUATE -> 31 }T
T{ S" SOURCE NIP" EVALUATE -> 10 }T
T{ S" 1" EVALUATE SOURCE DROP C@ -> 1 'T' }T
T{ S" SOURCE-ID" EVALUATE -> -1 }T
T{ S" REFILL" EVALUATE -> FALSE }T
: GE2 S" 40 2 +" EVALUATE ;
T{ GE2 -> 42 }T
T{ : GE3 [ S" 7 8 *" EVALUATE ] LITERAL ; GE3 -> 56 }T
T{ S" 1 \ 2" EVALUATE -> 1 }T
T{ 1 ( 2 ) 3 -> 1 3 }T
T{ REFILL
12 34 -> TRUE 12 34 }T
PAD 80 ACCEPT CONSTANT GOT
hello
T{ GOT PAD GOT S" hello" S= -> 5 TRUE }T
PAD 3 ACCEPT CONSTANT GOT3
abcdef
T{ PAD GOT3 S" abc" S= -> TRUE }T
T{ S" MAX-N" ENVIRONMENT? -> 32767 TRUE }T
T{ S" FLOORED" ENVIRONMENT? -> TRUE TRUE }T
T{ S" NO-SUCH-QUERY" ENVIRONMENT? -> FALSE }T
RESUMEN

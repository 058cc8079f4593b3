\ tools.fth: conditional compilation across lines and nested, [DEFINED] [UNDEFINED],
\ the control stack (AHEAD CS-PICK CS-ROLL), N>R NR>, SYNONYM, [COMPILE]; and of the
\ core's extensions SAVE-INPUT RESTORE-INPUT.
\ The RAM's Forth takes these words from its library: REQUIRE lib/tools.fth first.
REQUIRE tester.fth
T{ TRUE [IF] 1 [ELSE] 2 [THEN] -> 1 }T
T{ FALSE [IF] 1 [ELSE] 2 [THEN] -> 2 }T
T{ FALSE [IF] 1 [THEN] -> }T
T{ TRUE [IF] 1 [THEN] -> 1 }T
T{ FALSE [if] 1 [else] 2 [then] -> 2 }T
\ A skipped part nests, and spans lines.
T{ FALSE [IF] 1 TRUE [IF] 2 [ELSE] 3 [THEN] 4 [ELSE] 5 [THEN] -> 5 }T
T{ TRUE [IF] 1 FALSE [IF] 2 [ELSE] 3 [THEN] [ELSE] 4 [THEN] -> 1 3 }T
FALSE [IF]
  T{ NOT-A-WORD -> }T
  [IF] [ELSE] not read either [THEN]
[ELSE]
  : TL-BRANCH 42 ;
[THEN]
T{ TL-BRANCH -> 42 }T
: TL-IMM [ TRUE ] [IF] 7 [ELSE] 8 [THEN] ;
T{ TL-IMM -> 7 }T
T{ S" FALSE [IF] 1 [ELSE] 2 [THEN]" EVALUATE -> 2 }T
T{ [DEFINED] DUP -> TRUE }T
T{ [DEFINED] NO-SUCH-WORD -> FALSE }T
T{ [UNDEFINED] NO-SUCH-WORD -> TRUE }T
T{ [UNDEFINED] dup -> FALSE }T
\ AHEAD jumps forward unconditionally; CS-PICK and CS-ROLL move control entries.
: TL-AHEAD 1 AHEAD 2 THEN 3 ;
T{ TL-AHEAD -> 1 3 }T
: TL-CSPICK ( n -- n' ) BEGIN [ 0 CS-PICK ] 1+ DUP 3 MOD 0= UNTIL DUP 10 < 0= UNTIL ;
T{ 1 TL-CSPICK -> 12 }T
T{ 13 TL-CSPICK -> 15 }T
: TL-ROLL ( flag -- n ) IF 1 AHEAD [ 1 CS-ROLL ] THEN 2 THEN 10 + ;
T{ TRUE TL-ROLL -> 11 }T
T{ FALSE TL-ROLL -> 12 }T
T{ 1 2 3 3 N>R NR> -> 1 2 3 3 }T
T{ 0 N>R NR> -> 0 }T
: TL-NR 5 6 2 N>R 7 NR> ;
T{ TL-NR -> 7 5 6 2 }T
SYNONYM TL-PLUS +
T{ 2 3 TL-PLUS -> 5 }T
: TL-SYN 10 20 TL-PLUS ;
T{ TL-SYN -> 30 }T
SYNONYM TL-IF IF
SYNONYM TL-THEN THEN
: TL-SYNIF TL-IF 1 TL-THEN 2 ;
T{ TRUE TL-SYNIF -> 1 2 }T
T{ FALSE TL-SYNIF -> 2 }T
: TL-COMPILE-IF [COMPILE] IF ; IMMEDIATE
: TL-CIF TL-COMPILE-IF 5 THEN ;
T{ TRUE TL-CIF -> 5 }T
T{ FALSE TL-CIF -> }T
: TL-COMPILE-DUP [COMPILE] DUP ; IMMEDIATE
: TL-CDUP TL-COMPILE-DUP ;
T{ 4 TL-CDUP -> 4 4 }T
\ SAVE-INPUT and RESTORE-INPUT: back to a place in the same string or line.
VARIABLE TL-PASSES
CREATE TL-SAVED 5 CELLS ALLOT
: TL-MARK ( -- ) SAVE-INPUT 5 0 DO TL-SAVED I CELLS + ! LOOP ;
: TL-BACK ( -- flag ) 5 0 DO TL-SAVED 4 I - CELLS + @ LOOP RESTORE-INPUT ;
: TL-MAYBE ( -- ) TL-PASSES @ 3 < IF TL-BACK DROP THEN ;
T{ 0 TL-PASSES ! S" TL-MARK 1 TL-PASSES +! TL-MAYBE TL-PASSES @" EVALUATE -> 3 }T
T{ 0 TL-PASSES ! TL-MARK 1 TL-PASSES +! TL-MAYBE TL-PASSES @ -> 3 }T
\ Saved from the line, it cannot be restored in a string, nor in a line read since.
T{ TL-MARK S" TL-BACK" EVALUATE -> TRUE }T
TL-MARK
T{ TL-BACK -> TRUE }T
T{ SAVE-INPUT 2DROP 2DROP 1 RESTORE-INPUT -> TRUE }T
RESUMEN

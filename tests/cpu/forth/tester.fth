\ tester.fth: the harness of the core words' tests, written T{ code -> results }T.
\ A test whose results differ from those given, or whose count differs, is reported
\ on a line of its own with the test's line; RESUMEN gives the counts, as
\ "PRUEBAS n FALLOS m". S= compares two texts.
DECIMAL
VARIABLE DEPTH-START
VARIABLE DEPTH-ACTUAL
CREATE RESULTS 32 CELLS ALLOT
VARIABLE #PRUEBAS  0 #PRUEBAS !
VARIABLE #FALLOS  0 #FALLOS !
VARIABLE DIFFERS
: ABOVE-START ( -- n ) DEPTH DEPTH-START @ - 0 MAX ;
: T{ ( -- ) DEPTH DEPTH-START ! ;
: -> ( i*x -- ) DEPTH DEPTH-ACTUAL ! ABOVE-START 0 ?DO RESULTS I CELLS + ! LOOP ;
: FAILED ( c-addr u -- ) CR ." FALLO (" TYPE ." ): " SOURCE TYPE 1 #FALLOS +! ;
: }T ( j*x -- )
  1 #PRUEBAS +!
  DEPTH DEPTH-ACTUAL @ = IF
    0 DIFFERS !
    ABOVE-START 0 ?DO RESULTS I CELLS + @ <> IF TRUE DIFFERS ! THEN LOOP
    DIFFERS @ IF S" resultado" FAILED THEN
  ELSE
    S" profundidad" FAILED
    BEGIN ABOVE-START WHILE DROP REPEAT
  THEN ;
: RESUMEN ( -- ) CR ." PRUEBAS " #PRUEBAS @ . ." FALLOS " #FALLOS @ . ;
: S= ( c-addr1 u1 c-addr2 u2 -- flag )
  ROT OVER <> IF DROP 2DROP FALSE EXIT THEN
  0 ?DO OVER I + C@ OVER I + C@ <> IF 2DROP FALSE UNLOOP EXIT THEN LOOP
  2DROP TRUE ;

\ exception.fth: CATCH and THROW; the Forth's own errors caught as their codes, the
\ stack's depth and the input source as the CATCH found them; ABORT and ABORT".
REQUIRE tester.fth
: EX-NINE 9 ;
T{ 1 2 ' EX-NINE CATCH -> 1 2 9 0 }T
: EX-ZERO 4 0 THROW 5 ;
T{ ' EX-ZERO CATCH -> 4 5 0 }T
: EX-THROWS 10 20 30 77 THROW ;
T{ 1 2 ' EX-THROWS CATCH -> 1 2 77 }T
\ The depth comes back to what it was without the xt, whatever the thrower took.
: EX-DROPS DROP DROP DROP 66 THROW ;
T{ 5 6 7 ' EX-DROPS CATCH >R DEPTH >R 2DROP DROP R> R> -> 3 66 }T
\ The thread goes on after the word that caught, however deep the throw.
: EX-DEEP DUP 0= IF 55 THROW THEN 1- RECURSE ;
: EX-CALLS 8 ['] EX-DEEP CATCH NIP 1+ ;
T{ EX-CALLS -> 56 }T
\ Nested: the inner CATCH takes the inner throw, the outer the one after it.
: EX-INNER ['] EX-THROWS CATCH 1000 + THROW ;
T{ ' EX-INNER CATCH -> 1077 }T
: EX-OK-INNER ['] EX-NINE CATCH ;
T{ ' EX-OK-INNER CATCH -> 9 0 0 }T
\ A DO loop's cells left by the throw are gone; the loop around the CATCH is whole.
: EX-LOOPED 5 0 DO I 3 = IF I THROW THEN LOOP ;
: EX-AROUND 0 3 0 DO ['] EX-LOOPED CATCH + LOOP ;
T{ EX-AROUND -> 9 }T
\ The Forth's errors are thrown codes.
: EX-EVAL ( c-addr u -- n ) ['] EVALUATE CATCH >R DEPTH 0 ?DO DROP LOOP R> ;
T{ S" 1 2 NO-SUCH-WORD" EX-EVAL -> -13 }T
T{ S" DROP" EX-EVAL -> -4 }T
T{ S" 1 0 /" EX-EVAL -> -10 }T
T{ S" IF" EX-EVAL -> -14 }T
T{ S" : EX-BAD THEN ;" EX-EVAL -> -22 }T
T{ S" : EX-BAD2 BEGIN ;" EX-EVAL -> -22 }T
T{ S" ABORT" EX-EVAL -> -1 }T
: EX-BOTTOMLESS RECURSE ;
T{ ' EX-BOTTOMLESS CATCH -> -5 }T
: EX-FILLS BEGIN 1 AGAIN ;
T{ ' EX-FILLS CATCH >R DEPTH R> -> 0 -3 }T
\ ABORT" throws -2 only when its flag is true.
: EX-AQ ( flag -- ) ABORT" not shown" 3 ;
T{ 0 ' EX-AQ CATCH -> 3 0 }T
T{ -1 ' EX-AQ CATCH NIP -> -2 }T
\ The input source comes back: the rest of this line is read after the throw.
T{ S" 5 6 7 THROW-ME" ' EVALUATE CATCH NIP NIP 11 -> -13 11 }T
T{ S" 99 THROW" ' EVALUATE CATCH NIP NIP SOURCE-ID -> 99 0 }T
\ A definition begun inside the CATCH is dropped, and the interpreter interprets.
T{ S" : EX-HALF 1 NO-SUCH-WORD ;" EX-EVAL STATE @ -> -13 0 }T
T{ [DEFINED] EX-HALF -> FALSE }T
: EX-LATER 5 ;
T{ EX-LATER -> 5 }T
\ THROW 0 does nothing.
T{ 1 0 THROW -> 1 }T
T{ 0 ' THROW CATCH -> 0 }T
RESUMEN

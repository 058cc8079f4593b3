\ locals.fth: {: args | vals -- outs :}, (LOCAL) and LOCALS|, TO on a local, locals in
\ loops, recursion, EXIT and CATCH.
REQUIRE tester.fth
: LO-SWAP {: a b :} b a ;
T{ 1 2 LO-SWAP -> 2 1 }T
: LO-ONE {: x :} x x * ;
T{ 7 LO-ONE -> 49 }T
: LO-VALS {: a | b c -- d :} b c a ;
T{ 5 LO-VALS -> 0 0 5 }T
: LO-TO {: a | b :} a 10 * TO b b 1+ TO a a b ;
T{ 3 LO-TO -> 31 30 }T
: LO-OUTS {: -- x y :} 9 ;
T{ LO-OUTS -> 9 }T
: lo-case {: Alpha beta :} ALPHA BETA - ;
T{ 10 4 LO-CASE -> 6 }T
\ A local shadows a word of the dictionary, in its definition only.
: LO-SHADOW {: DUP :} DUP DUP ;
T{ 4 LO-SHADOW -> 4 4 }T
T{ 5 DUP -> 5 5 }T
: LO-LOOP {: n | sum :} n 0 ?DO I sum + TO sum LOOP sum ;
T{ 5 LO-LOOP -> 10 }T
T{ 0 LO-LOOP -> 0 }T
: LO-RETURN {: a :} 1 >R a R> + ;
T{ 6 LO-RETURN -> 7 }T
: LO-FACT {: n :} n 2 < IF 1 EXIT THEN n 1- RECURSE n * ;
T{ 5 LO-FACT -> 120 }T
T{ 1 LO-FACT -> 1 }T
: LO-INNER {: a b :} a b + ;
: LO-OUTER {: a b :} b a LO-INNER a b ;
T{ 1 2 LO-OUTER -> 3 1 2 }T
: LO-THROWS {: a :} a 42 THROW ;
: LO-CATCHES {: a :} a ['] LO-THROWS CATCH a ;
T{ 8 LO-CATCHES -> 8 42 8 }T
: LO-MANY {: a b c d e f g h :} h g f e d c b a ;
T{ 1 2 3 4 5 6 7 8 LO-MANY -> 8 7 6 5 4 3 2 1 }T
\ (LOCAL): each name one more local from the stack, a name of length 0 ends them.
: LO-PAIR ( "a" "b" -- ) PARSE-NAME (LOCAL) PARSE-NAME (LOCAL) 0 0 (LOCAL) ; IMMEDIATE
: LO-BY-PAREN LO-PAIR x y y x - ;
T{ 10 3 LO-BY-PAREN -> -7 }T
\ LOCALS|: the first name takes the top of the stack.
: LO-BAR LOCALS| a b c | a b c ;
T{ 1 2 3 LO-BAR -> 3 2 1 }T
: LO-BAR-LONG LOCALS| first second-name | second-name first - ;
T{ 10 3 LO-BAR-LONG -> 7 }T
\ The locals of one definition are not seen by the next.
T{ S" : LO-AFTER A ; " ' EVALUATE CATCH NIP NIP -> -13 }T
T{ S" {: a :}" ' EVALUATE CATCH NIP NIP -> -14 }T
RESUMEN

\ mate.f: el tercer nivel
: SUMA3 + + ;
1 2 3 SUMA3 .

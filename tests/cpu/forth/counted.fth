\ counted.fth: one more inclusion
1 INCLUSIONS +!

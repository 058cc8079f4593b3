\ twice.fth: ten more inclusions
10 INCLUSIONS +!

# cmake -DINPUT=<plain text> -DOUTPUT=<source> -P EncodeCatalogue.cmake
#
# Writes the text as a C++ source of letter pairs (each byte as 'A' + its high four
# bits, then 'A' + its low four bits), so that the plug-in carries no plain copy.
file(READ ${INPUT} hex HEX)
string(TOUPPER "${hex}" letters)
set(digits 0 1 2 3 4 5 6 7 8 9 A B C D E F)
set(pairs A B C D E F G H I J K L M N O P)
# Letters G to P never occur in hex digits, so each pass replaces only digits.
foreach(i RANGE 15 0 -1)
    list(GET digits ${i} digit)
    list(GET pairs ${i} pair)
    string(REPLACE "${digit}" "${pair}" letters "${letters}")
endforeach()
string(LENGTH "${letters}" count)
string(REGEX REPLACE "([A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P][A-P])"
       "\\1\"\n    \"" lines "${letters}")
file(WRITE ${OUTPUT}.tmp
    "// Generated from the taal catalogue by EncodeCatalogue.cmake; do not edit.\n"
    "#include \"TaalCatalogueData.h\"\n\n"
    "const char kTaalCatalogueLetters[] =\n    \"${lines}\";\n"
    "const int kTaalCatalogueLetterCount = ${count};\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)

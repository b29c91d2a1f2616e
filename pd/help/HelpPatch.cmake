# Writes the box of tolvexbox's help example: the tampura of the tolvexbox demo patch
# DEMO_PATCH (its arguments coded with this build's keys), or a box of none without it.
#   cmake -DDEMO_PATCH=... -DOUTPUT=... -P HelpPatch.cmake
set(arguments "")
if(EXISTS "${DEMO_PATCH}")
    file(STRINGS ${DEMO_PATCH} line REGEX "^object tampura tolvexbox ")
    string(REGEX REPLACE "^object tampura tolvexbox " "" arguments "${line}")
endif()
file(WRITE ${OUTPUT} "obj 20 270 tolvexbox ${arguments};\n")

# Writes tolvexbox's help patch: TEMPLATE with the arguments of the tampura of the
# tolvexbox demo patch DEMO_PATCH (coded with this build's keys), or none without it.
#   cmake -DDEMO_PATCH=... -DTEMPLATE=... -DOUTPUT=... -P HelpPatch.cmake
set(TAMPURA_ARGUMENTS "")
if(EXISTS "${DEMO_PATCH}")
    file(STRINGS ${DEMO_PATCH} line REGEX "^object tampura tolvexbox ")
    string(REGEX REPLACE "^object tampura tolvexbox " "" TAMPURA_ARGUMENTS "${line}")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)

# A template whose product library is missing must fail the sample's capture
# with that library's error, not succeed with nothing: the sample's request
# for the original image must not drop the template's task on the way.
# The kit is set up beside this run with the preset templates below and
# without the text-line and document libraries.
#   cmake -DKIT_SAMPLE=... -DLIBRARIES=... -DWORK=... -DIMAGE=... -P MissingProductCapture.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Hard links, not symbolic ones: the preset templates are read from the
# core's own directory with links resolved, and the module loader refuses a
# symbolic link that leads out of it.
file(GLOB libraries RELATIVE ${LIBRARIES} ${LIBRARIES}/lib*.so*)
foreach(library ${libraries})
  if(NOT library MATCHES "^lib(Quillet|Planwick)[.]")
    file(REAL_PATH ${LIBRARIES}/${library} target)
    file(CREATE_LINK ${target} ${WORK}/${library} COPY_ON_ERROR)
  endif()
endforeach()
file(WRITE ${WORK}/KJQ-PresetTemplates.json "{}")
file(WRITE ${WORK}/LVZ-PresetTemplates.json [[{
  "LumivexTemplates": [{"Name": "RecognizeTextLines_Default", "ImageROIProcessingNameArray": ["lines"]}],
  "TargetROIDefOptions": [{"Name": "lines", "TaskSettingNameArray": ["line-task"]}],
  "LabelRecognizerTaskSettingOptions": [{"Name": "line-task"}]
}]])
file(WRITE ${WORK}/PGZ-PresetTemplates.json [[{
  "LumivexTemplates": [{"Name": "DetectDocumentBoundaries_Default", "ImageROIProcessingNameArray": ["page"]}],
  "TargetROIDefOptions": [{"Name": "page", "TaskSettingNameArray": ["page-task"]}],
  "DocumentNormalizerTaskSettingOptions": [{"Name": "page-task"}]
}]])

set(cases "recognize-textlines=Quillet" "detect-document-boundaries=Planwick")
foreach(case ${cases})
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 template)
  list(GET case 1 module)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${WORK} ${KIT_SAMPLE} ${IMAGE} ${template}
                  RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT code EQUAL 1 OR NOT errors MATCHES "error -10065: ${module} Module was not found[.]")
    message(FATAL_ERROR "${template}: exit ${code}\n${output}\n${errors}")
  endif()
endforeach()

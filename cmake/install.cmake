# Installation (cmake --install, make install) and the Debian package
# (make package, CPack). The programs go to bin/ side by side, since
# judge-all finds runtimer, relay and herdjudge in its own folder; the
# faulty contestants (installed in contestant/) to libexec/herdkit/; the
# sample herds to share/herdkit/samples/; the manual pages (man/) to
# share/man/man1/.
include(GNUInstallDirs)

set(HERDKIT_FAULTY_DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/herdkit)

# herdkit_install(DESTINATION TARGET...)
# Installs the programs and records them for the target installed_programs.
function(herdkit_install destination)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${destination})
  set_property(GLOBAL APPEND PROPERTY HERDKIT_INSTALLED_TARGETS ${ARGN})
endfunction()

function(herdkit_install_programs)
  # herdpack takes the built CMS manager from its own folder.
  foreach(target herdjudge relay runtimer judge_all judge_sandbox herdgen herdcheck model_contestant
                 herdpack herd_cms_manager)
    if(TARGET ${target})
      herdkit_install(${CMAKE_INSTALL_BINDIR} ${target})
    endif()
  endforeach()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/herdkit/samples)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Exactly what is installed, and nothing of the tests or benchmarks: what
  # make package builds.
  get_property(installed GLOBAL PROPERTY HERDKIT_INSTALLED_TARGETS)
  add_custom_target(installed_programs)
  add_dependencies(installed_programs ${installed})
endfunction()

set(CPACK_PACKAGE_NAME herdkit)
set(CPACK_PACKAGE_CONTACT "herdkit maintainers <maintainers@herdkit.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "judging kit for the interactive cow-guessing task")
set(CPACK_PACKAGE_DESCRIPTION
    "The grader herdjudge, the line relay relay and the timed runner runtimer,\
 with judge-all to judge a submission over many herds, herdgen to make herds,\
 herdcheck to check herds, a model contestant, faulty contestants and sample\
 herds.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# judge-all runs every contestant in a bubblewrap sandbox. libseccomp is
# used only at build time (libseccomp-dev, which scripts/setup.sh installs
# before make package): judge-sandbox embeds the filter that it made.
set(CPACK_DEBIAN_PACKAGE_DEPENDS bubblewrap)
include(CPack)

# UDP channels of the online duel: ENet, with DTLS through mbedTLS.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
find_library(MBEDTLS_LIB mbedtls REQUIRED)
find_library(MBEDX509_LIB mbedx509 REQUIRED)
find_library(MBEDCRYPTO_LIB mbedcrypto REQUIRED)

add_library(zarvo_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/net.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_dtls.cpp)
target_include_directories(zarvo_net PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zarvo_net PRIVATE PkgConfig::ENET ${MBEDTLS_LIB} ${MBEDX509_LIB} ${MBEDCRYPTO_LIB}
  zarvo_warnings)

#include "serverrights.h"

#include "basepart.h"
#include "common/apperror.h"
#include "historywriter.h"
#include "schema.h"
#include "storage/nativequery.h"
#include "storage/server.h"

namespace ServerRights {

namespace {

QString text(const Database& db, const QString& sql, const QVariantList& values = {}) {
    NativeQuery::Statement query(db, sql);
    query.bindAll(values);
    return query.step() ? query.text(0) : QString();
}

bool yes(const Database& db, const QString& sql, const QVariantList& values = {}) {
    NativeQuery::Statement query(db, sql);
    query.bindAll(values);
    return query.step() && query.integer(0) != 0;
}

// A statement naming roles, the database or the schema, composed by the server's format()
// (%I quotes a name as an identifier), so that no name is ever spliced in by hand.
void run(const Database& db, const QString& pattern, const QStringList& names) {
    QStringList places;
    QVariantList values{pattern};
    for (const QString& name : names) {
        places << QStringLiteral("?::text");
        values << name;
    }
    NativeQuery::exec(db,
                      text(db, QStringLiteral("SELECT format(?::text, %1)").arg(places.join(u',')), values));
}

bool roleExists(const Database& db, const QString& role) {
    return yes(db, QStringLiteral("SELECT to_regrole(quote_ident(?)) IS NOT NULL"), {role});
}

// The functions of the base, which only its triggers run.
const QStringList& functions() {
    static const QStringList names = {
        QStringLiteral("velmora_aviso()"),      QStringLiteral("velmora_historico()"),
        QStringLiteral("velmora_numeracao()"),  QStringLiteral("velmora_campos(jsonb, text[], boolean)"),
        QStringLiteral("velmora_base_vazia()"), QStringLiteral("velmora_poda_confirmacoes()")};
    return names;
}

// The functions a base sent to the server brings its history, identity and numbering by
// (ServerHistory::receiveEvents ...), which the staff may run.
const QStringList& receivingFunctions() {
    static const QStringList names = {QStringLiteral("velmora_recebe_historico(jsonb)"),
                                      QStringLiteral("velmora_recebe_identidade(text)"),
                                      QStringLiteral("velmora_numera_depois(bigint)")};
    return names;
}

// What tells the cluster's databases, roles and sessions to whoever reads it.
const QStringList& clusterCatalogs() {
    static const QStringList names = {QStringLiteral("pg_database"),
                                      QStringLiteral("pg_roles"),
                                      QStringLiteral("pg_user"),
                                      QStringLiteral("pg_group"),
                                      QStringLiteral("pg_auth_members"),
                                      QStringLiteral("pg_stat_activity"),
                                      QStringLiteral("pg_stat_database"),
                                      QStringLiteral("pg_stat_database_conflicts"),
                                      QStringLiteral("pg_shdescription"),
                                      QStringLiteral("pg_db_role_setting"),
                                      QStringLiteral("pg_prepared_xacts"),
                                      QStringLiteral("pg_stat_replication"),
                                      QStringLiteral("pg_replication_slots"),
                                      QStringLiteral("pg_stat_subscription")};
    return names;
}

// What the staff role and the owner must never have: running programs and reading or
// writing files on the server as its system user.
const QString kServerPowers =
    QStringLiteral("pg_execute_server_program, pg_read_server_files, pg_write_server_files");

void checkOwnerAsItself(const Database& db, QStringList& notes) {
    if (yes(db,
            QStringLiteral("SELECT rolcreaterole OR rolcreatedb FROM pg_roles WHERE rolname = current_user")))
        notes << QStringLiteral("O dono da base, %1, pode criar papéis ou bases, e com isso tomar conta do "
                                "servidor. Como postgres, execute: ALTER ROLE %1 NOCREATEROLE NOCREATEDB; ou "
                                "execute velmora-install --servidor como postgres, que faz isso.")
                     .arg(text(db, QStringLiteral("SELECT current_user")));
    if (!roleExists(db, Schema::kStaffRole))
        throw AppError(QStringLiteral("O papel %1 não existe, e só o administrador do servidor pode criá-lo: "
                                      "execute velmora-install --servidor como postgres no servidor, por "
                                      "exemplo sudo -u postgres velmora-install --servidor "
                                      "postgresql:///velmora.")
                           .arg(Schema::kStaffRole));
}

} // namespace

bool isSuperuser(const Database& db) {
    return text(db, QStringLiteral("SELECT current_setting('is_superuser')")) == u"on";
}

QString takeOwnership(const Database& db, const QString& owner, QStringList& notes) {
    if (!isSuperuser(db)) {
        checkOwnerAsItself(db, notes);
        return text(db, QStringLiteral("SELECT current_user"));
    }
    const QString databaseOwner = text(
        db,
        QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()"));
    const bool madeBySuperuser =
        yes(db, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = ?"), {databaseOwner});
    const QString chosen = madeBySuperuser ? owner : databaseOwner;
    if (!roleExists(db, chosen)) {
        run(db, QStringLiteral("CREATE ROLE %I NOLOGIN"), {chosen});
        notes << QStringLiteral("Papel dono da base criado, sem login: %1.").arg(chosen);
    }
    if (yes(db, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = ?"), {chosen}))
        throw AppError(
            QStringLiteral("O papel %1 é superusuário e não pode ser o dono da base: escolha outro "
                           "com --dono.")
                .arg(chosen));
    if (yes(db,
            QStringLiteral("SELECT rolcreaterole OR rolcreatedb OR rolreplication OR rolbypassrls FROM "
                           "pg_roles WHERE rolname = ?"),
            {chosen}))
        notes << QStringLiteral("O dono da base, %1, não pode mais criar papéis nem bases.").arg(chosen);
    run(db, QStringLiteral("ALTER ROLE %I NOCREATEROLE NOCREATEDB NOREPLICATION NOBYPASSRLS"), {chosen});
    if (!roleExists(db, Schema::kStaffRole)) {
        run(db, QStringLiteral("CREATE ROLE %I NOLOGIN"), {Schema::kStaffRole});
        notes << QStringLiteral("Papel da equipe criado: %1.").arg(Schema::kStaffRole);
    }
    run(db, QStringLiteral("REVOKE %1 FROM %I, %I").arg(kServerPowers), {chosen, Schema::kStaffRole});
    if (madeBySuperuser) {
        run(db, QStringLiteral("ALTER DATABASE %I OWNER TO %I"),
            {text(db, QStringLiteral("SELECT current_database()")), chosen});
        notes << QStringLiteral("A base passou a pertencer a %1.").arg(chosen);
    }
    run(db, QStringLiteral("SET ROLE %I"), {chosen});
    return chosen;
}

void grantStaffRights(const Database& db) {
    const QString staff = Schema::kStaffRole;
    const QString database = text(db, QStringLiteral("SELECT current_database()"));
    const QString schema = text(db, QStringLiteral("SELECT current_schema()"));
    run(db, QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC"), {database});
    run(db, QStringLiteral("REVOKE ALL ON DATABASE %I FROM %I"), {database, staff});
    run(db, QStringLiteral("GRANT CONNECT ON DATABASE %I TO %I"), {database, staff});
    // A schema of an older layout may belong to the administrator, who sets it then.
    if (yes(db, QStringLiteral("SELECT pg_has_role(current_user, nspowner, 'USAGE') FROM pg_namespace WHERE "
                               "nspname = current_schema()"))) {
        run(db, QStringLiteral("REVOKE ALL ON SCHEMA %I FROM PUBLIC, %I"), {schema, staff});
        run(db, QStringLiteral("GRANT USAGE ON SCHEMA %I TO %I"), {schema, staff});
    }
    run(db, QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC, %I"), {schema, staff});
    run(db, QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM PUBLIC, %I"), {schema, staff});
    // What each part of the base gives the staff, and nothing else.
    BaseParts::grantStaffRights(db, staff);
    for (const QString& function : functions() + receivingFunctions())
        run(db, QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC, %I").arg(function), {staff});
    for (const QString& function : receivingFunctions())
        run(db, QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %I").arg(function), {staff});
}

void hideCluster(const Database& db, const QString& owner) {
    for (const QString& catalog : clusterCatalogs()) {
        NativeQuery::exec(db, QStringLiteral("REVOKE SELECT ON pg_catalog.%1 FROM PUBLIC").arg(catalog));
        run(db, QStringLiteral("GRANT SELECT ON pg_catalog.%1 TO %I").arg(catalog), {owner});
    }
}

void actAsLogin(const Database& db) {
    NativeQuery::exec(db, QStringLiteral("RESET ROLE"));
}

} // namespace ServerRights
